// QRCode: writes one QR code image per call, for a caller that starts it once per item and
// judges success by the file it leaves behind.

#include "program.h"

#include <cstdio>

int main(int argc, char** argv)
{
    return encoder::runProgram(argc, argv, stdout, stderr);
}
