// CActorFactory: makes the actor that serves a newly accepted connection.
#pragma once

#include "net/Actor.h"

#include <memory>
#include <string>

namespace velmora {

class CActorFactory {
public:
    virtual ~CActorFactory() = default;
    // This base factory makes echoing actors.
    virtual std::unique_ptr<CActor> CreateActor(std::unique_ptr<ITcpConnection> connection, const std::string& peer) {
        return std::make_unique<CActor>(std::move(connection), peer);
    }
};

} // namespace velmora
