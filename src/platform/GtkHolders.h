// Owning holders for GObject, cairo and Pango handles: each is freed exactly once.
#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <pango/pango.h>

#include <memory>

namespace platform {

template <typename T, void (*Free)(T*)>
struct HandleFree {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};


// A GObject of any type; take() adopts a reference the caller owns.
template <typename T>
struct ObjectUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref<T>>;

using CairoPtr = std::unique_ptr<cairo_t, HandleFree<cairo_t, cairo_destroy>>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, HandleFree<cairo_pattern_t, cairo_pattern_destroy>>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, HandleFree<cairo_surface_t, cairo_surface_destroy>>;
using FontDescriptionPtr =
    std::unique_ptr<PangoFontDescription, HandleFree<PangoFontDescription, pango_font_description_free>>;
using LayoutPtr = ObjectPtr<PangoLayout>;
using AttrListPtr = std::unique_ptr<PangoAttrList, HandleFree<PangoAttrList, pango_attr_list_unref>>;
using FontMetricsPtr = std::unique_ptr<PangoFontMetrics, HandleFree<PangoFontMetrics, pango_font_metrics_unref>>;
using GlyphStringPtr = std::unique_ptr<PangoGlyphString, HandleFree<PangoGlyphString, pango_glyph_string_free>>;
// Memory GLib hands over (g_strdup and the like).
inline void freeChars(gchar* chars) { g_free(chars); }
using GCharPtr = std::unique_ptr<gchar, HandleFree<gchar, freeChars>>;

}  // namespace platform
