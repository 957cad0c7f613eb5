#pragma once

namespace tandrel::runner {

// What the display and the environment tell about OpenGL before any window exists.
struct GraphicsFacts {
    // The program shows on an X server (the xcb platform).
    bool x11 = false;
    // The X server offers direct rendering (DRI2 or DRI3): a graphics driver may draw.
    bool directRendering = false;
    // LIBGL_ALWAYS_SOFTWARE asks Mesa for its software rasteriser.
    bool softwareGlForced = false;
    // The user chose the scene graph's backend (QT_QUICK_BACKEND, QSG_RHI_BACKEND).
    bool backendChosen = false;
};

// True when OpenGL could only run on the processor (Mesa's llvmpipe, as under Xvfb). There the
// scene graph's own software renderer draws the same views without compiling shaders, which
// held the first frame up by about a second and kept a compiler's memory for the whole run.
bool prefersSoftwareSceneGraph(const GraphicsFacts& facts);

// Reads the facts from the running application's display; needs the application object.
GraphicsFacts probeGraphics();

// Before the first window: the software scene graph when prefersSoftwareSceneGraph says so.
// True when it chose it.
bool chooseSceneGraph();

} // namespace tandrel::runner
