// The help of the program and of each verb, as `--help` prints it.
#include "verb_help.h"

namespace tarnis::cli::help {

// The text starts right behind R"( because a line break there would print as a blank first line,
// and the literal ends at the first closing parenthesis followed directly by a double quote, so
// that pair must not appear in the text. COUNTER_FOLDER is a placeholder, not a path: the real
// folder has to be put in its place before the user sees the text, and it must keep this exact
// spelling. Unlike the verbs' texts, this one carries its own usage lines. The last statuses
// follow the shell's rule of 128 plus the signal: SIGINT is 2, giving 130, and SIGTERM is 15,
// giving 143.
extern const char* const kProgramHelp = R"(Usage: tarnis VERB SHEET.svg [OPTIONS]
       tarnis VERB --help
       tarnis --version

Print-and-cut on an SVG sticker sheet drawn in Inkscape (or any SVG editor): the registration
marks, the QR job number, the print PDF and the HPGL cutting job for the plotter. The files are
the same as those the shop's Tarnis plug-in makes with its buttons M, Q, O and S.

Verbs:
  marks   add or replace the marks, ticks and guide frame; make the cut and crease layers (M)
  qr      issue the next job number and draw it as a QR code beside the top-left mark (Q)
  pdf     the print copy: every layer that prints, as a vector PDF (O)
  cut     the HPGL job of the crease and cut layers, measured from the marks (S)
  contour make the cut line from the artwork: around every design, at an offset
  run     all four in order into a folder, with a preview picture of the job
  impose  customers' designs placed by their cut lines on sheets ready for run
  jobs    the shop's job ledger: recent jobs, or one job's row
  ledger  `tarnis ledger init`: make or update the job ledger's schema

Layers: in Inkscape, the layers of the Layers and Objects dialog (Layer menu), each titled by
its name; the program reads them from the sheet's top-level groups (Inkscape's layer name, or
else the group's data-name or id). Draw the paths to cut on a layer titled 切割层 and those
to crease on one titled 压痕层, or give your own titles with --cut-layer and --crease-layer.
The program draws 标记层 (marks), 辅助层 (guide frame), 附加层 (ticks) and 二维码:<number>
(the QR label) itself. Save the sheet as Inkscape SVG: plain SVG drops the layer names, and
then no cut layer is found. A sheet with neither cut nor crease paths is refused by cut and
run, naming its layers and the one that probably holds the paths.
These print as the program draws them: a sheet whose own <style> holds a rule that would
reach them (matching one of their elements, their layer or the root <svg>) is refused by
marks, qr, pdf and run, naming the rule, before anything is written or a number issued.
Nothing the sheet draws may lie where the plotter's sensor reads a mark (5 mm around it),
under the QR label and its number, on the guide frame or ticks, or outside the rectangle of
the marks' centres, which the plotter reaches: marks and run refuse such a sheet, naming the
object and the zone; cut says so on standard error and still writes the job.

No verb replaces a file of another kind than it writes (a drawing under a PDF, notes under a
job file), nor an existing job file of another job, unless given --force.

Job numbers come from the machine's counter, COUNTER_FOLDER/MyPlugin.ini, one for every
account of the group tarnis (the package makes the folder); --counter FILE names another.
Each number is reported with where it came from.

With a job ledger (--ledger URL, or the environment variable TARNIS_LEDGER), qr and run take
their numbers from the shop's PostgreSQL ledger and never from a counter file, and cut and run
record each job file there.

Exit status: 0 done, 1 the sheet or a file could not be used (nothing written), 2 usage,
130 or 143 stopped by Ctrl-C or SIGTERM (temporary files removed, spent numbers named).
)";

// One description of --ledger for the verbs that take it, made to be printed after a verb's option
// list: it opens with the same two-space indent, puts its explanation in the same column (25
// characters in) and ends with a line break. $TARNIS_LEDGER is literal text here, nothing expands
// it. The password is kept out of the option because other users of a machine can commonly read a
// process's arguments; libpq looks it up in ~/.pgpass by itself.
extern const char* const kLedgerOption =
    R"(  --ledger URL           the shop's job ledger: a libpq connection URI or key=value string
                         (postgresql://tarnis_station@db.shop.lan/tarnis_ledger, or
                         service=tarnis for ~/.pg_service.conf); by default $TARNIS_LEDGER.
                         The password belongs in ~/.pgpass, never here.
)";

// A usage string has no "Usage:" in front and no line break at its end, so whatever prints it
// supplies both. It shows a selection of the options: --cut-layer, --crease-layer and --force are
// described in kMarksHelp alone, so an option absent here may still be valid.
extern const char* const kMarksUsage = "tarnis marks SHEET.svg [-o OUT.svg]";
// The figures are typed in, not computed, so they must be changed together with the drawing code.
// With centres 9 mm in and circles 5 mm across, the ink begins 9 - 2.5 = 6.5 mm from the page
// edge. A page of 28.1 mm leaves 28.1 - 2 * 9 = 10.1 mm between two centres; markRectangleFault
// reports marks closer than kShortestMarkSideMm as TooClose, so moving the marks inward by 1 mm
// would raise the smallest page by 2 mm.
extern const char* const kMarksHelp =
    R"(Draws, as the M button does, for the sheet's page size:
  附加层  two orientation ticks beside the top-left mark
  辅助层  the guide frame, one path of twenty lines (does not print)
  标记层  four black circles 5 mm across, centres 9 mm in from the page corners
and makes the tool layers 切割层 and 压痕层, empty, where the sheet has no layer of that title,
saying so (and naming a layer that probably holds the paths instead). The three drawing layers
are emptied (or made, above the current layer) and locked; everything else is kept. A page
smaller than 28.1 x 28.1 mm, on which the plotter could not tell the marks apart, is refused.
Artwork or a cut or crease line where the marks, their sensor's view, the QR label or the
guide frame go, or beyond the rectangle of the marks' centres, is refused, naming it.

Options:
  -o, --output OUT.svg   write the result there instead of changing SHEET.svg
  --cut-layer TITLE      the cut layer's title, when not 切割层
  --crease-layer TITLE   the crease layer's title, when not 压痕层
  --force                replace OUT.svg even when it holds a file of another kind, or is a
                         job file (<number>.plt)
)";

// The bar between --counter and --ledger marks them as alternatives: a number has one source. In
// kLedgerUsage the same two options stand side by side, since there the counter files only tell
// the ledger where to begin.
extern const char* const kQrUsage =
    "tarnis qr SHEET.svg [-o OUT.svg] [--counter FILE | --ledger URL]";
// "See below" holds only while kLedgerOption is printed after this text; printed alone, it would
// point at nothing. COUNTER_FOLDER has to be replaced here as in kProgramHelp. The QRCODE key is
// described as the last number issued, not the next one, which matters to anyone who sets a
// counter by hand: a file holding 500 says that 500 is already spent.
extern const char* const kQrHelp =
    R"(Issues the next job number, as the Q button does, and replaces the first QR layer
with a new one titled 二维码:<number>: the number as a 10 mm QR code right of the top-left mark,
and as text under it. The number is spent once issued, whatever happens next. Prints the
number, where it came from, and the number it replaces when the sheet had one.

Options:
  -o, --output OUT.svg   write the result there instead of changing SHEET.svg
  --counter FILE         the counter file ([TARNISAIOP] QRCODE=<last number>) to issue from;
                         by default the machine's COUNTER_FOLDER/MyPlugin.ini, which
                         every account of the group tarnis may write (an account outside it
                         is refused: add it to the group, or give --counter). Processes
                         sharing one file never issue the same number.
  --ledger URL           issue the number from the shop's job ledger instead (see below);
                         with a ledger, no number comes from a counter file, ever
  --force                replace OUT.svg even when it holds a file of another kind, or is a
                         job file (<number>.plt)
)";

// Adjacent literals are joined with nothing between them, so the blank that ends the first piece
// is what separates the two spot-name options. The nested brackets show that the names belong to
// --cut-spot, which either of them switches on by itself.
extern const char* const kPdfUsage =
    "tarnis pdf SHEET.svg [-o SHEET.pdf] [--cut-spot [--cut-spot-name NAME] "
    "[--crease-spot-name NAME]]";
// Print this text as plain characters and never as a printf format: the "100 % K" in it would be
// read as a conversion. --cut-spot is a bare switch here and in kRunHelp, with the names given by
// separate options, whereas in kImposeHelp the same option takes a NAME and may be repeated. The
// default names CutContour and Crease are repeated in kRunHelp, so a change of either belongs in
// both texts.
extern const char* const kPdfHelp =
    R"(Writes the print copy, as the O button does: every layer but the cut, crease and
guide-frame layers, as a vector PDF of the document's page size. The marks, ticks, QR code and
job number print in black ink alone (100 % K), the artwork as the renderer draws it. A linked
image that cannot be read (missing, outside the sheet's folder, or a URL) is refused, naming
the element, its line and the link.

Options:
  -o, --output FILE.pdf  where to write it; by default beside SHEET.svg, named SHEET.pdf
  --cut-spot             also stroke the cut lines in the spot colour CutContour and the
                         crease lines in Crease (0.25 pt, overprinting), for a RIP that cuts:
                         the paths the job file cuts; a sheet with none is refused
  --cut-spot-name NAME   the cut lines' spot colour, when not CutContour (implies --cut-spot)
  --crease-spot-name NAME  the crease lines' spot colour, when not Crease (implies --cut-spot)
  --cut-layer TITLE      the cut layer's title, when not 切割层 (it does not print)
  --crease-layer TITLE   the crease layer's title, when not 压痕层 (it does not print)
  --force                replace FILE.pdf even when it holds a file of another kind, or is a
                         job file (<number>.plt)
)";

// The line break is an escape here because these are ordinary literals, and the second line is
// indented by 15 blanks, the length of "tarnis contour " with its blank. The options line up only
// when the first line starts at the left edge; a prefix printed before it shifts that line alone.
extern const char* const kContourUsage =
    "tarnis contour SHEET.svg [-o OUT.svg] [--offset LENGTH] [--min-area AREA] [--replace]\n"
    "               [--parts joined|separate] [--remove-background COLOUR] [--min-opacity PERCENT]";
// The defaults repeat those of CutLineSettings, 2 mm and 1 mm2, and must follow them.
// cutLinesFromCoverage leaves out specks before it grows anything, by area less holes: a ring of 3
// mm2 around a hole of 2.5 mm2 counts as 0.5 mm2 and gets no line, while a region of exactly 1 mm2
// gets one. At 2 mm, designs 3 mm apart share a line, since 2 + 2 exceeds 3, and designs 5 mm
// apart do not. The promised 0.1 mm leaves room above the tolerance of 0.01 mm; raising that
// tolerance uses it up.
extern const char* const kContourHelp =
    R"(Makes the cut line from the artwork and writes it to the cut layer 切割层 (made when
missing): around every design on the sheet, at the offset from its outer edge.

The artwork is everything the sheet draws outside the cut and crease layers, the marks, ticks,
guide frame and QR layers, as a renderer draws it: fills, strokes with their width, text,
and raster images (PNG, JPEG, embedded or linked) by their own transparency; what is hidden
is not artwork. A point is covered where the artwork is at least half opaque (--min-opacity).
A picture opaque all along its border is cut as its rectangle, and told; ink fainter than the
minimum opacity (a shadow, a glow) that reaches more than 0.5 mm outside the cut line is told
too. Each cut line
runs at the offset from the nearest covered point (within 0.1 mm); holes inside a design are
not cut, and designs whose grown outlines touch share one line. The crease layer is never
touched.

Linked images are read only from the sheet's folder or below it, never from a URL. A cut line
that would leave the page is refused, saying by how much and at which edge.

Options:
  -o, --output OUT.svg   write the result there instead of changing SHEET.svg
  --offset LENGTH        how far the cut runs outside the artwork: 2mm by default, at most
                         50mm (units: mm, cm, in, pt, pc, px, Q)
  --min-area AREA        covered specks smaller than this get no cut line: 1mm2 by default
                         (mm2, cm2, in2, pt2, px2)
  --parts MODE           separate (the default: a line around each covered region) or joined
                         (one line around the parts of each top-level object of the artwork: a
                         group, an image, a use; small parts included)
  --replace              replace the paths the cut layer already holds (refused otherwise)
  --remove-background COLOUR
                         pixels of this colour (white, black, #rrggbb) that reach a picture's
                         border count as transparent for the cut line; colour inside the
                         design stays, and the print is unchanged
  --min-opacity PERCENT  the opacity from which artwork counts for the cut line (50%)
  --cut-layer TITLE      the cut layer's title, when not 切割层
  --crease-layer TITLE   the crease layer's title, when not 压痕层 (no artwork either)
  --force                replace OUT.svg even when it holds a file of another kind, or is a
                         job file (<number>.plt)
)";

// JOB.plt is optional because the job number on the sheet supplies the name, so a sheet without a
// QR label can still be cut when -o is given. --crease-layer and --force are left to kCutHelp.
extern const char* const kCutUsage =
    "tarnis cut SHEET.svg [-o JOB.plt] [--cut-layer TITLE] [--ledger URL]";
// The unit of 0.025 mm makes 40 to the millimetre, so a point 12.5 mm from the top-left mark is
// 500 units away. markRectangleFault adds the same 0.025 mm to its slack and sortMarkPoints takes
// it as the height of a row, so another plotter unit would touch those places as well as this
// text. The needs are listed in the order in which a user meets their refusals: paths first, then
// marks, then the number.
extern const char* const kCutHelp =
    R"(Writes the cutting job, as the S button does: the paths of 压痕层 (pen 1) and 切割层
(pen 2), flattened to lines, as one line of HPGL in plotter units of 0.025 mm measured from the
top-left mark, after the mark record. Needs cut or crease paths (a sheet with neither is
refused, naming its layers), then the marks (`tarnis marks`), then, unless -o names the file,
the job number (`tarnis qr`). Artwork or a line in the zones the marks keep clear is told on
standard error (the plotter may misread the marks); the job is still written, as the sheet
may be printed already.

Options:
  -o, --output JOB.plt   where to write it; by default <job number>.plt in the current folder
  --cut-layer TITLE      the cut layer's title, when not 切割层
  --crease-layer TITLE   the crease layer's title, when not 压痕层
  --force                replace an existing job file that holds another job (of another
                         number, or of this number with other paths), or a file of another
                         kind
  --ledger URL           record the job file (its path, size and SHA-256) under the sheet's
                         job number in the shop's job ledger; when it cannot be recorded, the
                         file stays written and the exit status is 1 (cut again to record it)
)";

// --out stands without brackets because run has no default folder, unlike the output options of
// the single verbs. The blank that closes the first literal keeps the ledger option apart from
// --cut-layer. The options that only refine --contour or --cut-spot are named in kRunHelp and not
// here.
extern const char* const kRunUsage =
    "tarnis run SHEET.svg --out DIR [--contour LENGTH] [--counter FILE | --ledger URL] "
    "[--cut-layer TITLE] [--cut-spot]";
// Several options are explained by pointing at contour, qr, cut and pdf, so renaming an option or
// changing its meaning in one of those texts changes what this one says. The promise that matters
// most is the order: everything that can be refused is checked before a number is spent, because a
// spent number does not come back. For scale, an A4 page at 150 dpi gives a preview of about 1240
// x 1754 pixels.
extern const char* const kRunHelp =
    R"(Runs marks, qr, pdf and cut in order on SHEET.svg and writes into DIR, made when
missing (SHEET.svg itself is left as it is):
  DIR/SHEET.svg           the sheet with its marks and QR label
  DIR/SHEET.pdf           the print copy (marks, QR code and number in black ink alone)
  DIR/<number>.plt        the cutting job
  DIR/SHEET-preview.png   the printed sheet at 150 dpi with the job drawn over it
                          (crease blue, cut red; coarser for a page too large for that)
Nothing is written unless every step succeeds, and no number is spent when the folder cannot
be written, a file there is of another kind, DIR/SHEET.svg is the sheet of an earlier job (give
each job its own DIR), the sheet has nothing to cut or cannot be cut, a rule of its style sheet
would restyle the marks or the QR label, a linked image cannot be read, or artwork or a cut or
crease line lies where the marks, their sensor's view or the QR label go or beyond the marks'
rectangle (a design's own file is no sheet: lay it out with impose).
Prints the job number, where it came from, and the paths it will crease and cut.

Options:
  --out DIR              the folder for the four files (made when missing, not its parent)
  --contour LENGTH       first make the cut line from the artwork at this offset, as
                         `tarnis contour` does (with --min-area AREA, --replace,
                         --remove-background COLOUR and --min-opacity PERCENT); no number
                         is spent when it cannot be made
  --counter FILE         the counter file, as for `tarnis qr`
  --ledger URL           the job ledger, as for `tarnis qr` and `tarnis cut`
  --cut-layer TITLE      the cut layer's title, when not 切割层
  --crease-layer TITLE   the crease layer's title, when not 压痕层
  --cut-spot             the print copy also strokes the job's cut lines in the spot colour
                         CutContour and its crease lines in Crease, as for `tarnis pdf` (with
                         --cut-spot-name NAME and --crease-spot-name NAME)
  --force                replace an existing DIR/<number>.plt that holds another job, the
                         outputs of an earlier job, or a file of another kind in DIR
)";

// NUMBER is the one positional argument and decides the form of the answer: without it a list,
// with it the fields of a single job. --ledger is described by kLedgerOption, not by kJobsHelp.
extern const char* const kJobsUsage = "tarnis jobs [NUMBER] [--limit N] [--ledger URL]";
// The raw literal is essential here: in an ordinary one, \n and \x1b would become a real line
// break and a real escape byte, and the help would send to the terminal the very characters it
// says are shown escaped. The two samples have the form that printable gives such characters.
extern const char* const kJobsHelp =
    R"(Lists the most recent jobs of the shop's job ledger, highest number first: number,
time issued (UTC), station, user, job file and sheet; or, given a NUMBER, every field of that
job, with its job file's size and SHA-256 once it is recorded. Control characters in the
stored names are shown escaped (\n, \x1b).

Options:
  --limit N              list N jobs (1 to 100000; 20 by default)
)";

// The dots after --counter mean that it may be repeated, once for each station's old file. "init"
// is part of the command and not an option; kProgramHelp names it in its list of verbs too.
extern const char* const kLedgerUsage =
    "tarnis ledger init [--counter FILE]... [--grant ROLE] [--ledger URL]";
// The highest counter decides, not the last one given: with files at 120 and 95 the ledger starts
// after 120, in whichever order they are named. Leaving out a station's file risks issuing again a
// number that station has already printed. As in kJobsHelp, --ledger is missing from the options
// because kLedgerOption describes it.
extern const char* const kLedgerHelp =
    R"(Makes the job ledger's schema, or brings an older one up to date, and prints its
version and the next job number. Safe to run again and from several places at once; the
numbers never move back.

Options:
  --counter FILE         a counter file of a station that issued numbers before (any number
                         of times): the ledger starts after the highest number any of them
                         has issued, so that no number is issued twice
  --grant ROLE           give ROLE (the stations' group) exactly the rights that issuing and
                         recording need
)";

// The parts of a design have a fixed order, page, count, width, as in flyer.pdf#2:50 or
// logo.png:20@80mm, and the dots allow several designs. The later lines are indented by 14 blanks,
// the length of "tarnis impose " with its blank. Each option described in kImposeHelp is named
// here too, so a new one belongs in both strings.
extern const char* const kImposeUsage =
    "tarnis impose DESIGN[#PAGE][:COUNT][@WIDTH]... --sheet SIZE --out DIR [--gap LENGTH]\n"
    "              [--offset LENGTH] [--margin LENGTH] [--rotate none|half|quarter|any]\n"
    "              [--effort none|normal|high|max|N] [--seed N] [--name STEM]\n"
    "              [--parts joined|separate] [--min-area AREA] [--cut-spot NAME]...\n"
    "              [--remove-background COLOUR] [--min-opacity PERCENT] [--force]";
// Some options differ from their namesakes: --parts is joined by default here but separate in
// contour, --min-area counts only with separate, and --cut-spot takes a name. At the defaults, the
// artwork of neighbouring copies stays about 2 + 2 + 2 = 6 mm apart, an offset on each side and
// the gap between, unless a design brings its own spot line. A picture 600 pixels wide that states
// no resolution prints at 600 / 300 = 2 inches, 50.8 mm. Steps of 15 degrees give 24 positions.
// The "%" signs again rule out use as a printf format.
extern const char* const kImposeHelp =
    R"(Places COUNT copies of each design (an SVG, PNG or JPEG file, or a PDF page) on as few
sheets as it can, each copy with its cut line around its artwork as `tarnis contour` makes it,
and writes the sheets DIR/STEM-1.svg, DIR/STEM-2.svg, ... with the artwork on a layer of its
own, one cut line per copy on 切割层, and the marks, ticks and guide frame as
`tarnis marks` draws them: ready for `tarnis run`, which issues the job number. Copies are
placed by their outlines, so that irregular shapes fit into each other, never closer than the
gap; nothing goes inside the margin, outside the rectangle of the marks, or where the
plotter's camera reads a mark, the QR label and its number go, or the guide frame runs.
A summary goes to standard output and to DIR/STEM.json.
A design's linked images are read from its own folder or below it (never from a URL) and
carried in the sheet, so that the sheet prints them wherever it is moved.
A design's style sheets are applied to its own elements and taken out, so that it prints as
it looks alone and styles nothing else; one that imports another (@import), names another
file (url()) or has a selector tarnis does not apply (such as :nth-child) is refused.
A design of parts apart (two lines of text, a logo with a dot) gets one cut line per copy,
around all of its parts at the offset and joined between them as a sticker's border is, never
outside the parts' hull grown by the offset; with --parts separate each part has a line of its
own, and a printed part smaller than --min-area that lies inside no line is refused, with its
place on the design.
A design whose artwork strokes paths in a cut line's spot colour (CutContour, CutContur,
Thru-cut, ThruCut, KissCut, Die, DieCut or Dieline, in any case, blanks and hyphens aside)
is cut along those paths as drawn, not grown, and they are never printed: in a PDF, a
Separation colour space of that name; in an SVG, a stroke whose swatch or gradient has that
id or label, or any element with that id or label. Copies are then kept apart by the line
and the artwork printed around it (a bleed). A spot line that is not closed is refused.
Every page of a PDF is a design of its own, COUNT copies each; flyer.pdf#2:50 takes page 2
alone. Standard error names, as warnings (the sheets are still made), a font that is not
installed with the one its text is printed in instead (a PDF's when not embedded), and
artwork that reaches beyond its design's own page, with how far: it is clipped at the page
edge.

Options:
  --sheet SIZE           A5, A4, A3, A2, SRA3, SRA2, WIDTHxHEIGHT with a unit (320x450mm), or a
                         roll: its width and its length in metres (1370mm x 5m), the last
                         sheet cut to the length used
  --out DIR              the folder for the sheets (made when missing)
  --gap LENGTH           the least distance between two cut lines (2mm)
  --offset LENGTH        how far the cut line runs outside the artwork (2mm)
  --margin LENGTH        kept free along the page edges (5mm)
  --rotate MODE          none (upright), half (upright or upside down), quarter (quarter
                         turns, the default) or any (steps of 15 degrees)
  --effort LEVEL         how long the placement is improved after its first passes: none,
                         normal (the default), high, max, or a number N from 0 to 10000
                         (normal is 20, high 100, max 300); counted in work, not time, so the
                         same request gives the same sheets on any machine; a terminal shows
                         the progress on standard error
  --seed N               another seed for the improvement, another placement (1)
  --name STEM            the sheets' names (sheet)
  --parts MODE           joined (one cut line per copy, the default) or separate (a line per
                         part of the design)
  --min-area AREA        with --parts separate, the least area of a part with a line of its own
                         (1mm2; mm2, cm2, in2, pt2, px2): a smaller printed part must lie inside
                         another's line
  --cut-spot NAME        a spot colour whose strokes are a design's cut line; repeatable, the
                         names given replace the list above
  --remove-background COLOUR
                         as for `tarnis contour`: a picture's ground of this colour is not
                         cut around
  --min-opacity PERCENT  as for `tarnis contour` (50%)
  --force                replace the sheets and summary of an earlier imposition in DIR

Lengths take their unit: mm, cm, m, in, pt, pc, px or Q (a bare number is refused). Pictures
are placed upright as their EXIF orientation says, at the resolution they state, or at 300 dpi
(told, with the size); DESIGN@WIDTH prints a design at that width (logo.png:20@80mm), its
height in proportion. What the summary tells of a design (no resolution, no transparency,
faint ink cut through) is also in DIR/STEM.json as its "notes".
)";

}  // namespace tarnis::cli::help
