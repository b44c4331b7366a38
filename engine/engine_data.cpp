/*
 * Holds the single EngineData and the host in a static built on first use; SetHost falls back to
 * the built-in QuietHost on null, so Host always has one to return.
 */
#include "engine/engine_data.h"

namespace engine {

namespace {

struct EngineGlobals {
    EngineData data;
    QuietHost quietHost;
    EngineHost* host = &quietHost;
};

EngineGlobals& Globals() {
    static EngineGlobals globals;
    return globals;
}

}  // namespace

EngineData& Data() {
    return Globals().data;
}

void ResetEngineData() {
    Globals().data = EngineData{};
}

EngineHost& Host() {
    return *Globals().host;
}

void SetHost(EngineHost* host) {
    Globals().host = host != nullptr ? host : &Globals().quietHost;
}

}  // namespace engine
