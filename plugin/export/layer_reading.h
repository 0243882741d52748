// Reading the document's tool layers, registration marks and job name through the host.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/sheet_layout.h"
#include "host_calls.h"

namespace tarnis {

// Layer titles, as UTF-16.
inline const std::u16string kCreaseLayerTitle{layer_title::crease16};  // 压痕层
inline const std::u16string kCutLayerTitle{layer_title::cut16};        // 切割层
inline const std::u16string kMarkLayerTitle{layer_title::marks16};     // 标记层
inline const std::u16string kAssistLayerTitle{layer_title::assist16};  // 辅助层
inline const std::u16string kExtraLayerTitle{layer_title::extra16};    // 附加层
inline const std::u16string kQrLayerPrefix{layer_title::qrPrefix16};   // 二维码:

// The cubic segments of every path on a tool layer, one list per path, each handed to `consume`
// as soon as it is read, so that the job text is written path by path; the layer is created,
// empty, when missing, and left editable, not printing and visible. Paths inside groups and
// compound paths count as paths of their own, each once; text and other art are skipped. An open
// path gives no segment past its last anchor; a closed path ends with the cubic from its last
// anchor back to its first.
using PathConsumer = std::function<void(const bezier_list&)>;
void forEachLayerPath(const std::u16string& title, const PathConsumer& consume);

// The centres of the registration marks (y mirrored), top-left first, bottom-right last; empty
// when the document has no mark layer.
point_list collectMarkPoints();

// The job number from the first QR layer's title, as text of the ANSI code page (the save dialog's
// and the file calls'); empty when no layer carries one, or when the name has characters that code
// page cannot hold.
std::string findJobName();

// Whether a layer title starts with the QR layer's prefix.
bool isQrLayerTitle(const std::u16string& title);

// The first layer, by index, whose title starts with the QR layer's prefix, with that title;
// `layer` is null when there is none.
struct QrLayer {
    AILayerHandle layer = nullptr;
    HostString title;
};
QrLayer findFirstQrLayer();

// The layer with that exact title, or null.
AILayerHandle findLayer(const std::u16string& title);

// The layer with that title, inserted above `relative` and titled when missing.
AILayerHandle findOrInsertLayer(const std::u16string& title, AILayerHandle relative);

// The three layer states, always set in this order.
void setLayerStates(AILayerHandle layer, bool editable, bool printable);
void setLayerStates(AILayerHandle layer, bool editable, bool printable, bool visible);

// The selected art, freed when it goes out of scope. The host lists every selected object at every
// level: a selected group or compound path comes with each object inside it.
class SelectedArt {
public:
    SelectedArt();
    ~SelectedArt();
    SelectedArt(const SelectedArt&) = delete;
    SelectedArt& operator=(const SelectedArt&) = delete;

    const AIArtHandle* begin() const { return handles_ ? *handles_ : nullptr; }
    const AIArtHandle* end() const { return begin() + count_; }

    // The listed objects that no other listed object contains, in list order: each selected object
    // once, a container standing for its contents.
    std::vector<AIArtHandle> outermost() const;

private:
    AIArtHandle** handles_ = nullptr;
    int32_t count_ = 0;
};

}  // namespace tarnis
