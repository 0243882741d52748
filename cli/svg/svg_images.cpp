// The raster images a sheet refers to, for the checks made before anything is drawn from them.
#include <vector>

#include "svg_sheet.h"
#include "svg_xml.h"

namespace tarnis::cli {

std::vector<SvgSheet::ImageReference> SvgSheet::imageReferences() const {
    const std::string xlinkHref = names_.qualified(kXlinkNamespace, "xlink", "href");
    std::vector<ImageReference> images;
    // The walk keeps its own stack: a document may nest deeper than the call stack would allow.
    std::vector<pugi::xml_node> pending = {root_};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element) pending.push_back(child);
        if (names_.of(node) != "image") continue;
        // SVG 2's plain href wins over XLink's, as renderers read them.
        std::string href = value(node, "href");
        if (href.empty()) href = value(node, xlinkHref.c_str());
        images.push_back({where(node), std::string(trimmedText(href))});
    }
    return images;
}

}  // namespace tarnis::cli
