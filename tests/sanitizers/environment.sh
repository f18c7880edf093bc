# Sourced by scripts/test and scripts/fuzz: how the sanitizer build's programs report.
# $root is the repository. Every program a test starts (QRCode, the fake encoders,
# varnholt-batch) inherits these settings.
# - Every finding ends the program with a report and a non-zero status (UBSan too).
# - Leaks are detected; lsan.supp lists the system libraries whose leaks are not ours,
#   each with its reason.
ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:check_initialization_order=1:detect_stack_use_after_return=1"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS
