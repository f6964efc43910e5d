#pragma once
// The machine as the core sees it: a few narrow services, and the two things every back end
// is handed rather than owns, the check point's attention word and the output block. The core
// never includes a system header; the back ends (posix/, sim/, web/, windows/) implement the services.
#include "foundation/attention.h"
#include "platform/keyboard.h"
#include "platform/output_block.h"
#include "platform/pc_services.h"
#include "platform/process.h"
#include "platform/screen.h"
#include "platform/standard_handles.h"

namespace velmorique {

struct Platform {
    Process& process;
    StandardHandles& handles;
    Screen& screen;
    Keyboard& keyboard;
    PcServices& pc;
    Attention& attention;
    OutputBlock& outputBlock;
};

}  // namespace velmorique
