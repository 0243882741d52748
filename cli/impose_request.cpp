// The command line of `impose`: the designs with their counts, the sheet size and the options.
#include <map>

#include "files.h"
#include "impose.h"
#include "options.h"
#include "svg_units.h"
#include "text.h"
#include "user_error.h"

namespace tarnis::cli {

namespace {

// A length from none to a metre: gaps, offsets and margins.
double imposeLength(const std::string& text, const std::string& name) {
    const double length = lengthOption(text, name);
    // Zero passes, so a gap, offset or margin can be turned off. The limit is compared in points,
    // the unit that lengthOption returns, and not in the unit the user typed.
    if (length < 0 || length > mmToPoints(1000))
        throw UsageError(name + " takes a length such as 2mm (up to 1 m), not \"" +
                         printable(text) + "\"");
    return length;
}

// The plain name the sheets and the summary are named by.
std::string stemOption(const std::string& text) {
    // The stem is joined to the folder with a slash, so a slash of its own would lead to another
    // folder. Refusing a leading dot rules out "." and ".." as well as hidden names.
    if (text.empty() || text.find('/') != std::string::npos || text[0] == '.')
        throw UsageError("--name takes a plain file name stem, not \"" + printable(text) + "\"");
    return text;
}

// How long the improvement searches: a name, or a number of the core's effort units.
std::uint64_t effortOption(const std::string& text) {
    using outline::placement_settings;
    // The test for empty comes first because find_first_not_of finds nothing in an empty text
    // either, which would make it pass for a number. The cast comes before the product so that it
    // is worked out in 64 bits. "0" gives the same effort as "none".
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
        return static_cast<std::uint64_t>(wholeNumber(text, 0, 10000, "--effort")) *
               placement_settings::kEffortUnit;
    if (text == "none") return 0;
    if (text == "normal") return placement_settings::kDefaultEffort;
    if (text == "high") return placement_settings::kHighEffort;
    if (text == "max") return placement_settings::kMaxEffort;
    throw UsageError("--effort is none, normal, high, max or a number from 0 to 10000, not \"" +
                     printable(text) + "\"");
}

SheetSize sheetOption(const std::string& text) {
    // parseSheetSize answers nullopt for text it can't read. Here that becomes the usage error,
    // which quotes what was typed.
    const std::optional<SheetSize> size = parseSheetSize(text);
    if (!size)
        throw UsageError(
            "--sheet takes A4, A3, SRA3, a size such as 320x450mm or a roll such "
            "as \"1370mm x 5m\", not \"" +
            printable(text) + "\"");
    return *size;
}

// "flyer.pdf#2": the page chosen of a PDF, unless a file of that very name exists. A "#" followed
// by anything but a page number is part of the file's name.
DesignArgument withChosenPage(DesignArgument design) {
    // The last "#" counts: "a#b.pdf#2" is page 2 of "a#b.pdf". If a file has the whole text as its
    // name, the text stays as it is and no page is set.
    const std::size_t hash = design.path.rfind('#');
    if (hash == std::string::npos || pathExists(design.path)) return design;
    const std::string page = design.path.substr(hash + 1);
    if (page.empty() || page.find_first_not_of("0123456789") != std::string::npos) return design;
    // The length is tested before std::stol runs, so a long row of digits can't overflow it, and
    // six digits fit an int. Page 0 is refused, and so is "0000001", for its seven digits.
    if (page.size() > 6 || std::stol(page) < 1)
        throw UserError("\"" + design.path + "\": the page after the # is a number from 1");
    design.page = static_cast<int>(std::stol(page));
    // Erased from the hash on, so the path now names the file alone and the page is carried only
    // in its own field.
    design.path.erase(hash);
    return design;
}

}  // namespace

std::optional<SheetSize> parseSheetSize(std::string_view text) {
    // Width and height in millimetres, upright. The keys are lower case because the text is
    // lowered and trimmed before the lookup; the name in the result stays as typed.
    static const std::map<std::string, std::pair<double, double>> named = {
        {"a5", {148, 210}}, {"a4", {210, 297}},   {"a3", {297, 420}},
        {"a2", {420, 594}}, {"sra3", {320, 450}}, {"sra2", {450, 640}}};
    const std::string name = lowerCase(trimmed(text));
    if (const auto found = named.find(name); found != named.end())
        return SheetSize{std::string(text),
                         {mmToPoints(found->second.first), mmToPoints(found->second.second)},
                         false};
    // WIDTHxHEIGHT, the width's unit that of the height when it has none of its own.
    const std::size_t x = name.find('x');
    if (x == std::string::npos) return std::nullopt;
    const std::optional<NumberAndUnit> w = splitNumberAndUnit(std::string_view(name).substr(0, x));
    const std::optional<NumberAndUnit> h = splitNumberAndUnit(std::string_view(name).substr(x + 1));
    // The height must carry a unit, since the width may borrow it: "320x450mm" is 320 mm by 450
    // mm, while "320x450" and "320mmx450" are no size.
    if (!w || !h || h->unit.empty()) return std::nullopt;
    const std::optional<double> width = inPoints(w->value, w->unit.empty() ? h->unit : w->unit),
                                height = inPoints(h->value, h->unit);
    // Each side must measure from 50 mm to 50 m. The lower bound is written as a negated
    // comparison so that a NaN, for which every ordered comparison is false, is refused too.
    if (!width || !height || !(*width >= mmToPoints(50)) || !(*height >= mmToPoints(50)) ||
        *width > mmToPoints(50000) || *height > mmToPoints(50000))
        return std::nullopt;
    // Only the unit of the height makes a roll: "320mm x 1m" is one, "320mm x 1000mm" is a sheet
    // of the same size.
    return SheetSize{std::string(text), {*width, *height}, h->unit == "m"};
}

namespace {

// "DESIGN@80mm": the design and its printed width; the whole text when it ends in no width (a
// file of that name, or an "@" before the count: "logo@2x.png:10").
std::pair<std::string, std::optional<double>> splitWidth(const std::string& text) {
    const std::size_t at = text.rfind('@');
    if (at == std::string::npos || pathExists(text) ||
        text.find_first_of(":/", at) != std::string::npos)
        return {text, std::nullopt};
    const std::optional<NumberAndUnit> length = splitNumberAndUnit(text.substr(at + 1));
    const std::optional<double> width =
        length ? inPoints(length->value, length->unit) : std::nullopt;
    if (!width || !(*width >= mmToPoints(1)) || *width > mmToPoints(50000))
        throw UserError("\"" + text +
                        "\": the width after the @ is a length such as 80mm (1 mm to 50 m)");
    return {text.substr(0, at), width};
}

}  // namespace

DesignArgument parseDesignArgument(const std::string& whole) {
    // The parts come off from the right: width, then count, then page. "flyer.pdf#2:50@80mm"
    // becomes "flyer.pdf#2:50", then "flyer.pdf#2", then "flyer.pdf". At each step a file with the
    // remaining text as its name ends the splitting of that part.
    const auto [text, width] = splitWidth(whole);
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || pathExists(text))
        return withChosenPage({text, 1, std::nullopt, width});
    const std::string count = text.substr(colon + 1);
    // Six digits are enough for kMaxCopies and keep std::stol in range. A count that is empty,
    // longer or not made of digits becomes 0 below, and so meets the same error as a real 0.
    const bool digits = !count.empty() && count.size() <= 6 &&
                        count.find_first_not_of("0123456789") == std::string::npos;
    const long value = digits ? std::stol(count) : 0;
    if (value < 1 || value > kMaxCopies)
        throw UserError("\"" + text + "\": the count after the colon is a whole number from 1 to " +
                        std::to_string(kMaxCopies));
    return withChosenPage({text.substr(0, colon), static_cast<int>(value), std::nullopt, width});
}

ImposeRequest parseImposeRequest(const std::vector<std::string>& arguments) {
    ImposeRequest r;
    // Kept apart from the request until the loop ends, so that a missing option can be told from
    // one given. When an option is repeated, the last one counts, and only that sheet size is
    // parsed.
    std::optional<std::string> sheet, folder;
    bool cutSpotGiven = false;
    for (ArgumentCursor at(arguments); at.next();) {
        if (at.isHelp()) {
            // Help doesn't end the loop: a wrong option after it still throws.
            r.help = true;
        } else if (at.current() == "--force") {
            r.force = true;
        } else if (auto sheetValue = at.value("--sheet")) {
            sheet = sheetValue;
        } else if (auto outValue = at.value("--out")) {
            folder = outValue;
        } else if (auto gap = at.value("--gap")) {
            r.gap = imposeLength(*gap, "--gap");
        } else if (auto offset = at.value("--offset")) {
            r.offset = imposeLength(*offset, "--offset");
            // imposeLength allows up to a metre, but the cut line's offset has this tighter limit
            // of its own.
            if (r.offset > kMaxContourOffset)
                throw UsageError("--offset takes a length up to 50mm, not \"" + printable(*offset) +
                                 "\"");
        } else if (auto area = at.value("--min-area")) {
            r.minArea = areaOption(*area, "--min-area");
        } else if (auto parts = at.value("--parts")) {
            r.parts = choiceOption<CutParts>(
                *parts, "--parts",
                {{"joined", CutParts::joined}, {"separate", CutParts::separate}});
        } else if (auto margin = at.value("--margin")) {
            r.margin = imposeLength(*margin, "--margin");
        } else if (auto rotate = at.value("--rotate")) {
            r.turns = choiceOption<int>(*rotate, "--rotate",
                                        {{"none", 1}, {"half", 2}, {"quarter", 4}, {"any", 24}});
        } else if (auto effort = at.value("--effort")) {
            r.effort = effortOption(*effort);
        } else if (auto seed = at.value("--seed")) {
            r.seed = static_cast<std::uint64_t>(wholeNumber(*seed, 0, 999999999999, "--seed"));
        } else if (auto spot = at.value("--cut-spot")) {
            // The names given replace the default list.
            if (spotNameKey(*spot).empty())
                throw UsageError("--cut-spot takes a spot colour's name, such as CutContour");
            // Only the first --cut-spot clears the defaults; later ones add to the list. Clearing
            // each time would keep just the last name.
            if (!cutSpotGiven) r.cutSpots.clear();
            cutSpotGiven = true;
            r.cutSpots.push_back(*spot);
        } else if (auto colour = at.value("--remove-background")) {
            r.removeBackground = colourOption(*colour, "--remove-background");
        } else if (auto opacity = at.value("--min-opacity")) {
            r.minOpacity = percentOption(*opacity, "--min-opacity");
        } else if (auto name = at.value("--name")) {
            r.stem = stemOption(*name);
        } else if (at.isOption()) {
            // This test stands after the known options and before the designs, so a mistyped
            // option is reported and not taken for a file.
            throw UsageError("unknown option " + at.current());
        } else {
            // parseDesignArgument throws UserError, but this function promises UsageError, so the
            // message is passed on under that type.
            try {
                r.designs.push_back(parseDesignArgument(at.current()));
            } catch (const UserError& error) {
                throw UsageError(error.what());
            }
        }
    }
    // Returned before the checks below, so that help can be asked for without a design, a sheet or
    // a folder. The sheet and folder in the request are then still unset.
    if (r.help) return r;
    if (r.designs.empty()) throw UsageError("no design given");
    if (!sheet) throw UsageError("--sheet SIZE is needed");
    if (!folder || folder->empty()) throw UsageError("--out DIR is needed");
    r.sheet = sheetOption(*sheet);
    r.folder = *folder;
    return r;
}

}  // namespace tarnis::cli
