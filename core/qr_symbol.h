// The job number as the QR symbol a sheet carries: libqrencode at error correction level H (a
// symbol still read with 30 % of it smudged or cut), 8-bit mode, the smallest version that holds
// the number. The plug-in, the command-line program and their tests all encode through here, so
// that every front end prints the same modules for the same number.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnis {

struct QrSymbol {
    int width = 0;                       // modules along each side
    std::vector<unsigned char> modules;  // width x width, row by row from the top; bit 0 set: dark

    bool dark(int row, int column) const {
        return (modules[static_cast<size_t>(row) * static_cast<size_t>(width) +
                        static_cast<size_t>(column)] &
                1) != 0;
    }
};

// Nothing when libqrencode cannot encode the number (it is out of memory, or the text is too long
// for any version).
std::optional<QrSymbol> encodeJobNumber(const std::string& number);

}  // namespace tarnis
