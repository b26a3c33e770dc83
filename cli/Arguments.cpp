#include "Arguments.h"

#include <QCommandLineParser>
#include <QStringList>

const char* const UsageLine =
    "Usage: bpxconv [-p PALETTE] [--bgr] [-o OUTPUT] [-j N] [--sync] FILE.bpx...";

namespace {

// Latin-1 maps every byte to one character and back, so names that are not
// valid UTF-8 survive the trip through QString unchanged.
QString fromBytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// The options, with their help texts.
struct Switches {
    QCommandLineOption palette{
        {"p", "palette"}, "Read PALETTE over the default palette Pal/003W.PAL.", "PALETTE"};
    QCommandLineOption bgr{"bgr",
                           "PALETTE holds blue-green-red triples (default: red-green-blue)."};
    QCommandLineOption output{{"o", "output"},
                              "An existing folder for the outputs (default: the current folder), "
                              "or the output file of a single input.",
                              "OUTPUT"};
    QCommandLineOption jobs{
        {"j", "jobs"}, "Convert N files at once (default: the number of cores).", "N"};
    QCommandLineOption sync{"sync", "Force each output to disk before it is put in place."};
};

void describe(QCommandLineParser& parser, const Switches& switches) {
    parser.setApplicationDescription("Converts BPX images to 8-bit BMP files, named as the "
                                     "viewer suggests: tree.bpx -> tree.bmp.");
    parser.addOptions(
        {switches.palette, switches.bgr, switches.output, switches.jobs, switches.sync});
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("FILE.bpx", "The BPX images to convert.", "FILE.bpx...");
}

ParsedArguments usageError(const std::string& text) {
    return {ParsedArguments::Action::UsageError, {}, text};
}

} // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args) {
    QCommandLineParser parser;
    Switches switches;
    describe(parser, switches);
    QStringList list;
    for (const std::string& arg : args)
        list << fromBytes(arg);
    if (!parser.parse(list))
        return usageError(toBytes(parser.errorText()));
    if (parser.isSet("help") || parser.isSet("help-all"))
        return {ParsedArguments::Action::ShowHelp, {}, toBytes(parser.helpText())};
    if (parser.isSet("version"))
        return {ParsedArguments::Action::ShowVersion, {}, "bpxconv " BPXCONV_VERSION "\n"};

    ConvertOptions options;
    for (const QString& input : parser.positionalArguments())
        options.inputs.push_back(toBytes(input));
    if (options.inputs.empty())
        return usageError("no input files");
    options.palette = toBytes(parser.value(switches.palette));
    if (parser.isSet(switches.palette) && options.palette.empty())
        return usageError("-p: the palette file name is empty");
    options.paletteBlueFirst = parser.isSet(switches.bgr);
    options.output = toBytes(parser.value(switches.output));
    if (parser.isSet(switches.output) && options.output.empty())
        return usageError("-o: the output name is empty");
    if (parser.isSet(switches.jobs)) {
        bool number = false;
        options.jobs = parser.value(switches.jobs).toUInt(&number);
        if (!number || options.jobs == 0)
            return usageError("-j: N must be a whole number from 1 up, not '" +
                              toBytes(parser.value(switches.jobs)) + "'");
    }
    options.syncToDisk = parser.isSet(switches.sync);
    return {ParsedArguments::Action::Convert, std::move(options), {}};
}
