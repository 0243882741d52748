/*
 * Encodes the text with libqrencode and copies the modules into the result's own vector, because
 * the handle frees the library's symbol when the function returns.
 */
#include "qr_symbol.h"

#include <qrencode.h>

#include "unique_handle.h"

namespace tarnis {

std::optional<QrSymbol> encodeJobNumber(const std::string& number) {
    const UniqueHandle<QRcode*, QRcode_free> code(
        QRcode_encodeString(number.c_str(), 0, QR_ECLEVEL_H, QR_MODE_8, 1));
    if (!code) return std::nullopt;
    QrSymbol symbol;
    symbol.width = code.get()->width;
    const size_t count = static_cast<size_t>(symbol.width) * static_cast<size_t>(symbol.width);
    symbol.modules.assign(code.get()->data, code.get()->data + count);
    return symbol;
}

}  // namespace tarnis
