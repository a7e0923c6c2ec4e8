// Opening the libcurl module once per process.
#include "net/HttpTransferModule.h"

#include "platform/EngineModule.h"

namespace velmora {

std::unique_ptr<IHttpTransfer> CreateHttpTransfer(std::string& outError) {
    // Never destroyed: transfers made by the module may outlive any static object.
    static CEngineModule* const module = new CEngineModule(kHttpModuleFile, kHttpModuleEntry);
    return MakeFromModule<IHttpTransfer>(*module, outError);
}

} // namespace velmora
