/*
 * Answers the two information options on standard output and returns no value for any other
 * command line, so that the caller carries on.
 */
#include "app/Usage.h"

#include <cstdio>
#include <cstring>

QString windowUsageText()
{
    return QStringLiteral(
        "Usage: varnholt [--help | --version] [QT OPTIONS]\n\n"
        "Opens the Varnholt window: make a list of texts, choose the encoding options\n"
        "and an output folder, and press Start Creating to save one QR code image per\n"
        "text. varnholt-batch makes the same images without a window.\n\n"
        "Options:\n"
        "  --help               show this text\n"
        "  --version            show the version\n\n"
        "Qt's own options, such as \"-platform NAME\" and \"-style NAME\", are taken too.\n"
        "The choices are kept in $XDG_CONFIG_HOME/Ostrevin.ini (group Varnholt),\n"
        "~/.config/Ostrevin.ini when XDG_CONFIG_HOME is not set; the environment\n"
        "variable VARNHOLT_SETTINGS_DIR names another folder for it.\n");
}

// Starts at 1 to skip the program's name. The first match in the order given wins: "--version
// --help" prints the version alone.
std::optional<int> answerInformationOption(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(windowUsageText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            // The version is joined to the text at compile time, so the macro must be a string
            // literal. puts() adds the line end that the usage text carries itself.
            std::puts("varnholt " VARNHOLT_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}
