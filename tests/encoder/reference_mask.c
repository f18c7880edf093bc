/*
 * The mask selection of the libqrencode 4.1.1 release, module by module as it
 * was written (upstream/mask.c: the release's mask.c, changed only to include
 * the renamed tables header), under names of its own: the reference that
 * test_mask_choice holds the library's packed evaluation (maskbits.c) to.
 */
#define WITH_TESTS 1
#define STATIC_IN_RELEASE
#define Mask_writeFormatInformation ReferenceMask_writeFormatInformation
#define Mask_makeMask ReferenceMask_makeMask
#define Mask_makeMaskedFrame ReferenceMask_makeMaskedFrame
#define Mask_mask ReferenceMask_mask
#define Mask_calcN1N3 ReferenceMask_calcN1N3
#define Mask_calcN2 ReferenceMask_calcN2
#define Mask_calcRunLengthH ReferenceMask_calcRunLengthH
#define Mask_calcRunLengthV ReferenceMask_calcRunLengthV
#define Mask_evaluateSymbol ReferenceMask_evaluateSymbol
#include "upstream/mask.c"
