/*
 * Checks is_software_driver against whole driver descriptions, each a renderer name followed by
 * its OpenGL version, and prints the description when a verdict is wrong.
 */
#include <gtest/gtest.h>

#include "render/gl_renderer.h"

namespace ondrivel {
namespace {

TEST(SoftwareDriver, MesaRasterisersAreNamedAndGpuDriversAreNot) {
    struct Case {
        const char* description;
        bool software;
    };
    // The words Mesa and LLVM can't decide: the radeonsi row holds both and still expects false,
    // as does a driver nobody could identify.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5 (Core Profile) Mesa 22.3.6", true},
        {"softpipe, OpenGL 3.3 (Core Profile) Mesa 22.3.6", true},
        {"Software Rasterizer, OpenGL 2.1 Mesa", true},
        {"Google SwiftShader, OpenGL 4.1", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6), OpenGL 4.6 Mesa 22.3.6", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2, OpenGL 4.6.0 NVIDIA 525.147.05", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6 (Core Profile) Mesa 22.3.6", false},
        {"unknown, OpenGL ?", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_software_driver(c.description), c.software) << c.description;
}

}  // namespace
}  // namespace ondrivel
