// SPDX-License-Identifier: MIT
#include "tokens/renderer.h"

#include "tokens/renderer_steps.h"

namespace tokens {

unsigned char *RenderParts(Renderer &renderer, const TokenPart *parts, std::size_t n, unsigned char *out) {
    // A state of its own, which the bytes written cannot be taken to change.
    Renderer rd = renderer;
    for (const TokenPart *part = parts; part != parts + n; part++)
        out = rendering::RenderPart(rd, *part, out);
    renderer = rd;
    return out;
}

unsigned char *FinishRendering(Renderer &rd, unsigned char *out) {
    if (rd.inDirective) {
        out = rendering::EndDirective(rd, out);
    } else {
        out = rendering::CloseRun(rd, out);
        if (rd.separatorDue)
            *out++ = '\n';
    }
    rd = Renderer{};
    return out;
}

} // namespace tokens
