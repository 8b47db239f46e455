// Text drawing and measuring over Pango, in the device context's font and colours.
//
// Editors and data views draw one character or one short number per call, thousands of times a
// paint. So a text wholly outside the clip is dropped before any text work, and short texts are
// shaped once per font and size: their glyphs are kept in a per-thread cache and drawn directly.
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Gdi.h"
#include "platform/GdiPaint.h"

namespace platform {

// A short text shaped once: one run of glyphs in one font, with its logical box.
struct CachedText {
    ObjectPtr<PangoFont> font;  // null: the text needs a layout each time (several runs or lines)
    cairo_scaled_font_t* scaledFont = nullptr;  // the font's own
    std::vector<cairo_glyph_t> glyphs;          // placed relative to the layout's top-left corner
    PangoRectangle logical;                     // device pixels, relative to the same corner
};

// One font at one pixel size.
struct FontEntry {
    LOGFONT font;
    FontDescriptionPtr description;
    double lineHeight = 0;  // device pixels
    std::unordered_map<std::string, CachedText> texts;
    std::array<const CachedText*, 128> ascii{};  // the single ASCII characters of texts, for speed
};

}  // namespace platform

namespace {

using platform::CachedText;
using platform::FontEntry;

// Texts up to this many bytes are cached (they stay within std::string's inline buffer).
constexpr size_t cachedTextBytes = 15;
constexpr size_t cachedTextsPerFont = 4096;
constexpr size_t cachedFonts = 64;

// Pango layouts are made on the context's cairo target; a context that draws nowhere, and the
// cache, measure on a shared 1x1 surface of this thread (Pango's font maps are per thread).
cairo_t* measuringCairo()
{
    thread_local platform::SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1)};
    thread_local platform::CairoPtr cairo{cairo_create(surface.get())};
    return cairo.get();
}

// Fonts of this thread by description and pixel size. Contexts remember their last entry; the
// generation tells them when the cache was emptied under them.
struct FontCache {
    std::map<std::pair<std::string, double>, std::unique_ptr<FontEntry>> entries;
    unsigned generation = 1;
};
thread_local FontCache fontCache;

// Character height in device pixels, at scale device pixels per logical unit along y: a negative
// height is the em size, a positive one the cell height, of which the em takes about four fifths.
double fontPixels(double scale, const LOGFONT& font)
{
    double requested = font.lfHeight;
    double height = font.lfHeight == 0 ? 16.0 : font.lfHeight < 0 ? -requested : requested * 0.8;
    // Pango keeps sizes in fixed point; a bigger size would overflow it.
    return std::clamp(height * scale, 1.0, 16384.0);
}

double scaleY(const cairo_matrix_t& matrix)
{
    return std::hypot(matrix.xy, matrix.yy);
}

const LOGFONT& selectedFont(HDC dc)
{
    static const LOGFONT none{};
    return dc->state.font ? dc->state.font->font : none;
}

platform::FontDescriptionPtr describe(const LOGFONT& font, double pixels)
{
    platform::FontDescriptionPtr description{pango_font_description_new()};
    pango_font_description_set_family(description.get(), font.lfFaceName[0] ? font.lfFaceName : "Sans");
    pango_font_description_set_absolute_size(description.get(), pixels * PANGO_SCALE);
    pango_font_description_set_weight(description.get(),
                                      static_cast<PangoWeight>(font.lfWeight ? font.lfWeight : FW_NORMAL));
    pango_font_description_set_style(description.get(), font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

platform::LayoutPtr layoutOn(cairo_t* cairo, const FontEntry& entry, const char* text, size_t length)
{
    platform::LayoutPtr layout{pango_cairo_create_layout(cairo)};
    pango_layout_set_font_description(layout.get(), entry.description.get());
    if (entry.font.lfUnderline || entry.font.lfStrikeOut) {
        platform::AttrListPtr attributes{pango_attr_list_new()};
        if (entry.font.lfUnderline)
            pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (entry.font.lfStrikeOut)
            pango_attr_list_insert(attributes.get(), pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(layout.get(), attributes.get());
    }
    // Pango wants valid UTF-8; stray bytes become replacement characters.
    if (g_utf8_validate(text, static_cast<gssize>(length), nullptr)) {
        pango_layout_set_text(layout.get(), text, static_cast<int>(length));
    } else {
        platform::GCharPtr valid{g_utf8_make_valid(text, static_cast<gssize>(length))};
        pango_layout_set_text(layout.get(), valid.get(), -1);
    }
    return layout;
}

FontEntry& fontEntry(HDC dc, const cairo_matrix_t& toDevice)
{
    const LOGFONT& font = selectedFont(dc);
    double pixels = fontPixels(scaleY(toDevice), font);
    auto& memo = dc->fontMemo;
    if (memo.entry && memo.cache == &fontCache && memo.generation == fontCache.generation &&
        memo.font == dc->state.font && memo.pixels == pixels &&
        std::memcmp(&memo.entry->font, &font, sizeof font) == 0)
        return *memo.entry;
    auto key = std::make_pair(std::string(reinterpret_cast<const char*>(&font), sizeof font), pixels);
    auto found = fontCache.entries.find(key);
    if (found == fontCache.entries.end()) {
        if (fontCache.entries.size() >= cachedFonts) {
            fontCache.entries.clear();
            ++fontCache.generation;
        }
        auto entry = std::make_unique<FontEntry>();
        entry->font = font;
        entry->description = describe(font, pixels);
        platform::LayoutPtr probe = layoutOn(measuringCairo(), *entry, "W", 1);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(probe.get(), nullptr, &logical);
        entry->lineHeight = logical.height;
        found = fontCache.entries.emplace(std::move(key), std::move(entry)).first;
    }
    memo.font = dc->state.font;
    memo.pixels = pixels;
    memo.cache = &fontCache;
    memo.generation = fontCache.generation;
    memo.entry = found->second.get();
    return *memo.entry;
}

std::string_view textOf(const char* text, int length)
{
    if (!text)
        return "";
    return std::string_view(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
}

// The glyphs of a layout of one line and one run, placed; false when it has more, or glyphs
// that only Pango draws (the boxes of missing characters).
bool placeGlyphs(PangoLayout* layout, CachedText* cached)
{
    if (pango_layout_get_line_count(layout) != 1)
        return false;
    GSList* runs = pango_layout_get_line_readonly(layout, 0)->runs;
    if (!runs || runs->next)
        return false;
    auto* run = static_cast<PangoGlyphItem*>(runs->data);
    cairo_scaled_font_t* scaledFont = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
    if (!scaledFont)
        return false;
    const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    int x = 0;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& glyph = run->glyphs->glyphs[i];
        if (glyph.glyph & PANGO_GLYPH_UNKNOWN_FLAG)
            return false;
        if (glyph.glyph != PANGO_GLYPH_EMPTY)
            cached->glyphs.push_back(cairo_glyph_t{glyph.glyph,
                                                   static_cast<double>(x + glyph.geometry.x_offset) / PANGO_SCALE,
                                                   baseline + static_cast<double>(glyph.geometry.y_offset) / PANGO_SCALE});
        x += glyph.geometry.width;
    }
    cached->font.reset(PANGO_FONT(g_object_ref(run->item->analysis.font)));
    cached->scaledFont = scaledFont;
    return true;
}

// The shaped glyphs of a short text, or null when it must be laid out each time.
const CachedText* cachedText(FontEntry& entry, std::string_view text)
{
    const bool ascii = text.size() == 1 && static_cast<unsigned char>(text[0]) < 128;
    if (ascii && entry.ascii[static_cast<unsigned char>(text[0])])
        return entry.ascii[static_cast<unsigned char>(text[0])];
    if (text.size() > cachedTextBytes || entry.font.lfUnderline || entry.font.lfStrikeOut)
        return nullptr;
    std::string key(text);
    auto found = entry.texts.find(key);
    if (found != entry.texts.end())
        return found->second.font ? &found->second : nullptr;
    if (entry.texts.size() >= cachedTextsPerFont) {
        entry.texts.clear();
        entry.ascii.fill(nullptr);
    }
    CachedText cached{};
    platform::LayoutPtr layout = layoutOn(measuringCairo(), entry, text.data(), text.size());
    pango_layout_get_pixel_extents(layout.get(), nullptr, &cached.logical);
    if (!placeGlyphs(layout.get(), &cached))
        cached = CachedText{{}, nullptr, {}, cached.logical};
    const CachedText& stored = entry.texts.emplace(std::move(key), std::move(cached)).first->second;
    if (!stored.font)
        return nullptr;
    if (ascii)
        entry.ascii[static_cast<unsigned char>(text[0])] = &stored;
    return &stored;
}

// Cached glyphs are shaped for pixels of a raster target drawn without scaling.
bool drawsCachedGlyphs(HDC dc)
{
    cairo_surface_type_t type = cairo_surface_get_type(cairo_get_target(dc->cairo.get()));
    const cairo_matrix_t& base = dc->base;
    return (type == CAIRO_SURFACE_TYPE_IMAGE || type == CAIRO_SURFACE_TYPE_XLIB) && base.xx == 1 && base.yy == 1 &&
           base.xy == 0 && base.yx == 0;
}

// True when a text whose top-left corner is at the device point (x, y) cannot reach the clip:
// it lies below, above or right of it, or, with a known width, left of it. One line height of
// margin covers glyphs that reach outside their logical box.
bool outsideClip(HDC dc, const FontEntry& entry, double x, double y, double width)
{
    auto& clip = dc->clip;
    if (!clip.known) {
        cairo_clip_extents(dc->cairo.get(), &clip.left, &clip.top, &clip.right, &clip.bottom);
        clip.known = true;
    }
    const double margin = entry.lineHeight;
    return y - margin >= clip.bottom || y + 2 * margin <= clip.top || x - margin >= clip.right ||
           (width >= 0 && x + width + margin <= clip.left);
}

void fillBackground(HDC dc, double x, double y, const PangoRectangle& logical)
{
    if (dc->state.backMode != OPAQUE || platform::filledAlready(dc, x + logical.x, y + logical.y, logical.width,
                                                                logical.height, dc->state.backColour))
        return;
    platform::fillDeviceRect(dc, x + logical.x, y + logical.y, logical.width, logical.height, dc->state.backColour);
}

// Straight to cairo, without Pango's renderer: this is the path of single characters.
void drawCached(HDC dc, const CachedText& text, double x, double y)
{
    cairo_t* cr = dc->cairo.get();
    fillBackground(dc, x, y, text.logical);
    platform::useBaseMatrix(dc);
    platform::setSourceColour(cr, dc->state.textColour);
    thread_local std::vector<cairo_glyph_t> placed;
    placed.assign(text.glyphs.begin(), text.glyphs.end());
    for (cairo_glyph_t& glyph : placed) {
        glyph.x += x;
        glyph.y += y;
    }
    if (cairo_get_scaled_font(cr) != text.scaledFont)
        cairo_set_scaled_font(cr, text.scaledFont);
    cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
    dc->lastFill.valid = false;
}

void drawLayout(HDC dc, PangoLayout* layout, double x, double y)
{
    cairo_t* cr = dc->cairo.get();
    cairo_save(cr);
    cairo_set_matrix(cr, &dc->base);
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    fillBackground(dc, x, y, logical);
    dc->lastFill.valid = false;
    platform::setSourceColour(cr, dc->state.textColour);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

platform::LayoutPtr makeLayout(HDC dc, const char* text, int length)
{
    std::string_view chars = textOf(text, length);
    return layoutOn(dc->cairo ? dc->cairo.get() : measuringCairo(), fontEntry(dc, platform::logicalToDevice(dc)),
                    chars.data(), chars.size());
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, const char* text, int length)
{
    if (!dc || !dc->cairo)
        return FALSE;
    cairo_matrix_t matrix = platform::logicalToDevice(dc);
    FontEntry& entry = fontEntry(dc, matrix);
    double dx = x, dy = y;
    cairo_matrix_transform_point(&matrix, &dx, &dy);
    dx = std::round(dx);
    dy = std::round(dy);
    // Text stands upright in device space; under a rotating transform the tests below do not hold.
    const bool upright = matrix.xy == 0 && matrix.yx == 0;
    if (upright && outsideClip(dc, entry, dx, dy, -1))
        return TRUE;
    std::string_view chars = textOf(text, length);
    if (drawsCachedGlyphs(dc)) {
        if (const CachedText* cached = cachedText(entry, chars)) {
            if (!upright || !outsideClip(dc, entry, dx, dy, cached->logical.x + cached->logical.width))
                drawCached(dc, *cached, dx, dy);
            return TRUE;
        }
    }
    platform::LayoutPtr layout = layoutOn(dc->cairo.get(), entry, chars.data(), chars.size());
    drawLayout(dc, layout.get(), dx, dy);
    return TRUE;
}

int platform::inkAboveCell(HDC dc, const char* text)
{
    if (!dc)
        return 0;
    platform::LayoutPtr layout = makeLayout(dc, text, -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    return static_cast<int>(std::ceil(std::max(0, logical.y - ink.y) / platform::deviceScaleY(dc)));
}

BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size)
{
    if (!dc || !size)
        return FALSE;
    platform::LayoutPtr layout = makeLayout(dc, text, length);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout.get(), &width, &height);
    double scale = platform::deviceScaleY(dc);
    *size = SIZE{static_cast<LONG>(std::lround(width / scale)), static_cast<LONG>(std::lround(height / scale))};
    return TRUE;
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics)
{
    if (!dc || !metrics)
        return FALSE;
    platform::LayoutPtr layout = makeLayout(dc, "W", 1);
    PangoContext* context = pango_layout_get_context(layout.get());
    const PangoFontDescription* description = pango_layout_get_font_description(layout.get());
    platform::FontMetricsPtr fontMetrics{pango_context_get_metrics(context, description, nullptr)};
    double scale = platform::deviceScaleY(dc) * PANGO_SCALE;
    auto logical = [&](int pangoUnits) { return static_cast<LONG>(std::lround(pangoUnits / scale)); };
    int widest = 0;
    pango_layout_get_size(layout.get(), &widest, nullptr);
    platform::ObjectPtr<PangoFont> font{pango_context_load_font(context, description)};
    bool monospace = false;
    if (font) {
        PangoFontFace* face = pango_font_get_face(font.get());
        PangoFontFamily* family = face ? pango_font_face_get_family(face) : nullptr;
        monospace = family && pango_font_family_is_monospace(family);
    }
    const LOGFONT& selected = selectedFont(dc);
    *metrics = TEXTMETRIC{};
    metrics->tmAscent = logical(pango_font_metrics_get_ascent(fontMetrics.get()));
    metrics->tmDescent = logical(pango_font_metrics_get_descent(fontMetrics.get()));
    metrics->tmHeight = metrics->tmAscent + metrics->tmDescent;
    metrics->tmInternalLeading = std::max<LONG>(
        0, metrics->tmHeight - logical(static_cast<int>(fontPixels(platform::deviceScaleY(dc), selected) * PANGO_SCALE)));
    metrics->tmExternalLeading = 0;
    metrics->tmAveCharWidth = logical(pango_font_metrics_get_approximate_char_width(fontMetrics.get()));
    metrics->tmMaxCharWidth = std::max(metrics->tmAveCharWidth, logical(widest));
    metrics->tmWeight = selected.lfWeight ? selected.lfWeight : FW_NORMAL;
    metrics->tmItalic = selected.lfItalic;
    metrics->tmUnderlined = selected.lfUnderline;
    metrics->tmPitchAndFamily = monospace ? 0 : TMPF_FIXED_PITCH;
    return TRUE;
}

int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format)
{
    if (!dc || !rect)
        return 0;
    platform::LayoutPtr layout = makeLayout(dc, text, length);
    double x1, y1, x2, y2;
    platform::deviceRect(dc, rect->left, rect->top, rect->right, rect->bottom, &x1, &y1, &x2, &y2);
    PangoLayout* l = layout.get();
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
    cairo_t* cr = dc->cairo.get();
    cairo_save(cr);
    if (!(format & DT_NOCLIP)) {
        cairo_set_matrix(cr, &dc->base);
        cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
        cairo_clip(cr);
    }
    drawLayout(dc, l, std::round(x), y);
    cairo_restore(cr);
    return bottomOffset;
}
