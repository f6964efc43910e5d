// velmorique in a web page: every run the page asks for, one after the other, on the
// page's one screen, as programs run one after the other on a PC.
#include <utility>

#include "platform/web/js_host.h"
#include "platform/web/web_platform.h"
#include "platform/web/web_screen.h"
#include "program/program.h"

int main() {
    velmorique::JsHost host;
    velmorique::WebScreen screen(host);
    for (;;) {
        velmorique::RunRequest request = host.nextRun();
        int status;
        {
            velmorique::Attention attention;
            velmorique::OutputBlock outputBlock(velmorique::WebPlatform::outputBlockSize);
            velmorique::WebPlatform web(host, screen, std::move(request), attention, outputBlock);
            status = velmorique::Program(web.platform()).run();
        }  // the platform hands its last output to the page here
        host.showEnd(status);
    }
}
