// One table of texts for the numeric test of the module size, shared by the tests of its two
// implementations: the window's check when the module size box loses the focus and the
// encoder's reading of size=. The rule: blanks (spaces) around it ignored, an optional sign,
// digits with an optional decimal point and fraction (".5" and "5." too), an optional exponent
// ("E" or "e", an optional sign, digits). Plain C++, so that a test without Qt can use it too.
#pragma once

namespace numeric_cases {

struct NumericCase
{
    const char* name; // row name in the tests' tables
    const char* text; // UTF-8
    bool numeric;
};

inline constexpr NumericCase kNumericCases[] = {
    {"4", "4", true},
    {"40", "40", true},
    {"12", "12", true},
    {"2.5", "2.5", true},
    {"-3", "-3", true},
    {"0", "0", true},
    {"0.4", "0.4", true},
    {"1E2", "1E2", true},
    {"1e2", "1e2", true},
    {"1E+2", "1E+2", true},
    {"2.5E-1", "2.5E-1", true},
    {"blanks around 8", " 8 ", true},
    {"+1", "+1", true},
    {".5", ".5", true},
    {"5.", "5.", true},
    {"sign and point first", "-.5", true},
    {"point then exponent", "5.E1", true},
    {"sign, fraction, lower-case exponent", "+0.5e1", true},
    {"leading zeros", "007", true},
    {"exponent out of range", "1E400", true},

    {"empty", "", false},
    {"blanks only", "   ", false},
    {"abc", "abc", false},
    {"4px", "4px", false},
    {"1E", "1E", false},
    {"exponent sign only", "1E+", false},
    {"exponent only", "E2", false},
    {"--1", "--1", false},
    {"sign only", "-", false},
    {"blank after sign", "- 1", false},
    {"point only", ".", false},
    {"two points", "1.2.3", false},
    {"blank inside", "1 2", false},
    {"decimal comma", "2,5", false},
    {"decimal comma, 1,5", "1,5", false},
    {"hexadecimal", "0x10", false},
    {"exponent with fraction", "1E2.5", false},
    {"infinity", "inf", false},
    {"not a number", "NaN", false},
    {"digits of another script", "\xD9\xA4", false}, // U+0664 ARABIC-INDIC DIGIT FOUR
    {"line break after", "4\n", false},
    {"tab before", "\t8", false},
    {"tab after", "8\t", false},
};

} // namespace numeric_cases
