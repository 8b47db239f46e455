// Text drawing and measuring over Pango, in the device context's font and colours.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Gdi.h"
#include "platform/GdiPaint.h"

namespace {

// Pango layouts are made on the context's cairo target; a context that draws nowhere measures
// on a shared 1x1 surface.
cairo_t* measuringCairo()
{
    static cairo_t* cairo = cairo_create(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    return cairo;
}

struct Layout {
    PangoLayout* layout;
    ~Layout() { g_object_unref(layout); }
};

// Character height in device pixels: a negative height is the em size, a positive one the cell
// height, of which the em takes about four fifths.
double fontPixels(HDC dc, const LOGFONT& font)
{
    double requested = font.lfHeight;
    double height = font.lfHeight == 0 ? 16.0 : font.lfHeight < 0 ? -requested : requested * 0.8;
    // Pango keeps sizes in fixed point; a bigger size would overflow it.
    return std::clamp(height * platform::deviceScaleY(dc), 1.0, 16384.0);
}

PangoLayout* makeLayout(HDC dc, const char* text, int length)
{
    cairo_t* cairo = dc->cairo ? dc->cairo : measuringCairo();
    PangoLayout* layout = pango_cairo_create_layout(cairo);
    const LOGFONT& font = dc->state.font ? dc->state.font->font : LOGFONT{};
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.lfFaceName[0] ? font.lfFaceName : "Sans");
    pango_font_description_set_absolute_size(description, fontPixels(dc, font) * PANGO_SCALE);
    pango_font_description_set_weight(description, static_cast<PangoWeight>(font.lfWeight ? font.lfWeight : FW_NORMAL));
    pango_font_description_set_style(description, font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    if (font.lfUnderline || font.lfStrikeOut) {
        PangoAttrList* attributes = pango_attr_list_new();
        if (font.lfUnderline)
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (font.lfStrikeOut)
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
    }
    std::string utf8(text ? text : "", text ? (length < 0 ? std::strlen(text) : static_cast<size_t>(length)) : 0);
    // Pango wants valid UTF-8; stray bytes become replacement characters.
    gchar* valid = g_utf8_make_valid(utf8.c_str(), static_cast<gssize>(utf8.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
    return layout;
}

void drawLayout(HDC dc, PangoLayout* layout, double x, double y)
{
    cairo_t* cr = dc->cairo;
    cairo_save(cr);
    cairo_set_matrix(cr, &dc->base);
    if (dc->state.backMode == OPAQUE) {
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        platform::setSourceColour(cr, dc->state.backColour);
        cairo_rectangle(cr, x + logical.x, y + logical.y, logical.width, logical.height);
        cairo_fill(cr);
    }
    platform::setSourceColour(cr, dc->state.textColour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, const char* text, int length)
{
    if (!dc || !dc->cairo)
        return FALSE;
    Layout layout{makeLayout(dc, text, length)};
    double dx = x, dy = y;
    platform::toDevice(dc, &dx, &dy);
    drawLayout(dc, layout.layout, std::round(dx), std::round(dy));
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size)
{
    if (!dc || !size)
        return FALSE;
    Layout layout{makeLayout(dc, text, length)};
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout.layout, &width, &height);
    double scale = platform::deviceScaleY(dc);
    *size = SIZE{static_cast<LONG>(std::lround(width / scale)), static_cast<LONG>(std::lround(height / scale))};
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    if (!dc || !metrics)
        return FALSE;
    Layout layout{makeLayout(dc, "W", 1)};
    PangoContext* context = pango_layout_get_context(layout.layout);
    PangoFontMetrics* fontMetrics = pango_context_get_metrics(context, pango_layout_get_font_description(layout.layout), nullptr);
    double scale = platform::deviceScaleY(dc) * PANGO_SCALE;
    auto logical = [&](int pangoUnits) { return static_cast<LONG>(std::lround(pangoUnits / scale)); };
    int widest = 0;
    pango_layout_get_size(layout.layout, &widest, nullptr);
    PangoFontFamily* family = nullptr;
    PangoFont* font = pango_context_load_font(context, pango_layout_get_font_description(layout.layout));
    bool monospace = false;
    if (font) {
        PangoFontFace* face = pango_font_get_face(font);
        family = face ? pango_font_face_get_family(face) : nullptr;
        monospace = family && pango_font_family_is_monospace(family);
        g_object_unref(font);
    }
    const LOGFONT& description = dc->state.font ? dc->state.font->font : LOGFONT{};
    *metrics = TEXTMETRIC{};
    metrics->tmAscent = logical(pango_font_metrics_get_ascent(fontMetrics));
    metrics->tmDescent = logical(pango_font_metrics_get_descent(fontMetrics));
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - logical(static_cast<int>(fontPixels(dc, description) * PANGO_SCALE)));
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = logical(pango_font_metrics_get_approximate_char_width(fontMetrics));
    metrics->tmMaxCharWidth = std::max(metrics->tmAveCharWidth, logical(widest));
    metrics->tmWeight = description.lfWeight ? description.lfWeight : FW_NORMAL;
    metrics->tmItalic = description.lfItalic;
    metrics->tmUnderlined = description.lfUnderline;
    metrics->tmPitchAndFamily = monospace ? 0 : TMPF_FIXED_PITCH;
    pango_font_metrics_unref(fontMetrics);
    return TRUE;
}

int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format)
{
    if (!dc || !rect)
        return 0;
    Layout layout{makeLayout(dc, text, length)};
    double x1, y1, x2, y2;
    platform::deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom, &x1, &y1, &x2, &y2);
    PangoLayout* l = layout.layout;
    const int layoutWidth = static_cast<int>(std::min(x2 - x1, 1e6) * PANGO_SCALE);
    if (format & DT_SINGLELINE)
        pango_layout_set_single_paragraph_mode(l, TRUE);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        pango_layout_set_width(l, layoutWidth);
        pango_layout_set_wrap(l, PANGO_WRAP_WORD);
    }
    if (format & (DT_WORD_ELLIPSIS | DT_END_ELLIPSIS)) {
        pango_layout_set_width(l, layoutWidth);
        pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    }
    // Each line is aligned on its own; the lines' box may then start right of the layout's origin.
    if (format & (DT_CENTER | DT_RIGHT))
        pango_layout_set_alignment(l, (format & DT_CENTER) ? PANGO_ALIGN_CENTER : PANGO_ALIGN_RIGHT);
    PangoRectangle box;
    pango_layout_get_pixel_extents(l, nullptr, &box);
    const int width = box.width, height = box.height;
    double scale = platform::deviceScaleY(dc);
    int logicalHeight = static_cast<int>(std::lround(height / scale));
    if (format & DT_CALCRECT) {
        rect->right = rect->left + static_cast<LONG>(std::lround(width / scale));
        rect->bottom = rect->top + (rect->bottom < rect->top ? -logicalHeight : logicalHeight);
        return logicalHeight;
    }
    double x = x1 - box.x, y = y1;
    if (format & DT_CENTER)
        x += ((x2 - x1) - width) / 2;
    else if (format & DT_RIGHT)
        x += (x2 - x1) - width;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = std::round(y1 + ((y2 - y1) - height) / 2);
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = y2 - height;
    // The offset from the rectangle's top to the text's bottom: its height unless it was moved down.
    int bottomOffset = static_cast<int>(std::lround((y - y1 + height) / scale));
    if (!dc->cairo)
        return bottomOffset;
    cairo_save(dc->cairo);
    if (!(format & DT_NOCLIP)) {
        cairo_set_matrix(dc->cairo, &dc->base);
        cairo_rectangle(dc->cairo, x1, y1, x2 - x1, y2 - y1);
        cairo_clip(dc->cairo);
    }
    drawLayout(dc, l, std::round(x), y);
    cairo_restore(dc->cairo);
    return bottomOffset;
}
