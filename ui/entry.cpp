/*
 * Makes RunQuirandel the body of the platform's entry point, returning its status.
 */
#include "ui/app.h"
#include "vcl/entry.h"

PROGRAM_ENTRY_POINT { return RunQuirandel(); }
