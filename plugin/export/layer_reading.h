// Reading the document's tool layers, registration marks and job name through the host.
//
// Every read either answers what the document holds or raises the failed host call (ai::Error):
// a layer, an object or a segment that could not be read is never taken for one that is not
// there. A read that stops leaves the selection cleared and the previous layer current, as far as
// the host lets it.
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
// empty, when missing (into `made`, which takes it away again if the command stops), and left
// editable, not printing and visible. Paths inside groups and compound paths count as paths of
// their own, each once; text and other art are skipped. An open path gives no segment past its
// last anchor; a closed path ends with the cubic from its last anchor back to its first.
using PathConsumer = std::function<void(const bezier_list&)>;
void forEachLayerPath(const std::u16string& title, const PathConsumer& consume, NewLayers& made);

// The centres of the registration marks (y mirrored), top-left first, bottom-right last; empty
// when the document has no mark layer.
point_list collectMarkPoints();

// The job number from the first QR layer's title, as text of the ANSI code page (the save dialog's
// and the file calls'); empty when no layer carries one, or when the name has characters that code
// page cannot hold.
std::string findJobName();

// Whether a layer title starts with the QR layer's prefix.
bool isQrLayerTitle(const std::u16string& title);

// Every layer whose title starts with the QR layer's prefix, in layer order.
std::vector<AILayerHandle> findQrLayers();

// The layer with that title, inserted above `relative` and titled when missing; a layer inserted
// here goes into `made`.
AILayerHandle findOrInsertLayer(const std::u16string& title, AILayerHandle relative,
                                NewLayers& made);

// The three layer states, always set in this order.
void setLayerStates(AILayerHandle layer, bool editable, bool printable);
void setLayerStates(AILayerHandle layer, bool editable, bool printable, bool visible);

// The current layer when a command step began, made current again by restore(). A step that
// stops before restore() leaves the selection cleared and that layer current, as far as the host
// lets it: the step has already failed, so these calls may fail too without changing the outcome.
class CurrentLayerKept {
public:
    CurrentLayerKept() : previous_(host::layers.current()) {}
    ~CurrentLayerKept();
    CurrentLayerKept(const CurrentLayerKept&) = delete;
    CurrentLayerKept& operator=(const CurrentLayerKept&) = delete;

    AILayerHandle previous() const { return previous_; }
    void restore() {
        host::layers.makeCurrent(previous_);
        restored_ = true;
    }
    // The step changed nothing that needs putting back.
    void leaveAsIs() { restored_ = true; }

private:
    AILayerHandle previous_;
    bool restored_ = false;
};

}  // namespace tarnis
