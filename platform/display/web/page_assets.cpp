// The page's files by path.
#include "page_assets.h"

#include <cstddef>

// Generated from page/ by embed_page.cmake.
extern "C" const unsigned char qx_page_index_html[];
extern "C" const size_t qx_page_index_html_size;
extern "C" const unsigned char qx_page_display_js[];
extern "C" const size_t qx_page_display_js_size;
extern "C" const unsigned char qx_page_display_css[];
extern "C" const size_t qx_page_display_css_size;

namespace qx::web {

namespace {

// The length is passed in because the embedded bytes need no terminating zero, and zero bytes
// inside them are kept.
std::string Text(const unsigned char* bytes, size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

} // namespace

const PageAsset* FindPageAsset(std::string_view path) {
    // The first call builds all three assets, whatever path it asks for. Being function statics,
    // they are initialized once even when threads race, and the pointers handed out stay valid
    // until the process exits.
    static const PageAsset kIndex{"text/html; charset=utf-8",
                                  Text(qx_page_index_html, qx_page_index_html_size)};
    static const PageAsset kScript{"text/javascript; charset=utf-8",
                                   Text(qx_page_display_js, qx_page_display_js_size)};
    static const PageAsset kStyle{"text/css; charset=utf-8",
                                  Text(qx_page_display_css, qx_page_display_css_size)};
    // The match is exact and case-sensitive, so a caller must cut off the query first: "/?token=x"
    // would find nothing.
    if (path == "/" || path == "/index.html")
        return &kIndex;
    if (path == "/display.js")
        return &kScript;
    if (path == "/display.css")
        return &kStyle;
    return nullptr;
}

} // namespace qx::web
