// What tag handlers outside the engine core receive instead of the engine object: the registry to add their tags to
// and the narrow services they act through. The engine object implements every interface.
#pragma once

namespace velmora {

class CTagRegistry;
class CVelmoraVariables;
class IEngineEvents;
class IEngineModes;
class IScriptMachine;
class IScriptReport;

struct CTagContext {
    CTagRegistry& tags;
    IScriptReport& report;
    IScriptMachine& machine;
    IEngineModes& modes;
    IEngineEvents& events;
    CVelmoraVariables& variables;
};

} // namespace velmora
