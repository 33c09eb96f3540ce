// Resource and control identifiers of the save-options dialog, shared by frsave.rc and the code.
// Plain #defines, because the resource compiler reads this file too.
#pragma once

#define IDD_SAVE_OPTIONS 101

// The five mode choices: one radio group.
#define IDC_MONO2 1002
#define IDC_GREY3_TRANSPARENT 1003
#define IDC_GREY4 1004
#define IDC_COLOUR15_TRANSPARENT 1005
#define IDC_COLOUR16 1006
#define IDC_PACKED 1007

// Read-only information texts.
#define IDC_SIZE_TEXT 1009
#define IDC_COLOUR_TEXT 1010
#define IDC_FILE_NAME 1011

// The colour component that gives the grey levels: a second radio group.
#define IDC_RED 1013
#define IDC_GREEN 1014
#define IDC_BLUE 1015

#define IDC_CSOURCE 1017
