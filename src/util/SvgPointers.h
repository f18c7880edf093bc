#pragma once

// librsvg's and cairo's objects, each freed by its own call when its owner
// goes. A file that includes this links librsvg (which brings cairo).

#include <cairo.h>
// glib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")

#include <memory>

namespace svg {

struct RsvgHandleDeleter
{
    void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceDeleter
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDeleter
{
    void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// A parsed SVG document, a cairo surface and a cairo drawing context.
using Document = std::unique_ptr<RsvgHandle, RsvgHandleDeleter>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, CairoDeleter>;

} // namespace svg
