// Factories that make file objects, so loaders never name the file class they read through.
#pragma once

#include "file/File.h"
#include "file/VelmoraPackFile.h"

#include <memory>

namespace velmora {

class CFileFactory {
public:
    virtual ~CFileFactory() = default;
    virtual std::shared_ptr<CFile> Create() { return std::make_shared<CFile>(); }
};

class CVelmoraPackFileFactory : public CFileFactory {
public:
    std::shared_ptr<CFile> Create() override { return std::make_shared<CVelmoraPackFile>(); }
};

} // namespace velmora
