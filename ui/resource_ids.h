// Ids of the stub's own dialogs, controls, bitmaps and strings, shared by the
// resource script (ui/stub_ui.rc) and the code. Plain macros only: the
// resource compiler reads this file too, and it includes no Windows header.
#pragma once

// --- Dialog templates ---------------------------------------------------------

// The welcome page: language choice, custom installation, removal notice.
#define IDD_WELCOME 101
// Shown when the elevated relaunch was declined at the User Account Control prompt.
#define IDD_UAC_RETRY 2001
// The short notice before the elevated relaunch of a web-started installation.
#define IDD_STARTING 2006

// --- Controls of IDD_WELCOME --------------------------------------------------

// Next button; the same number as IDOK, so Enter presses it.
#define IDC_WELCOME_NEXT 1
// Static bitmap under every other control (also in IDD_UAC_RETRY), scaled to
// the control: IDB_WELCOME_BACKGROUND here, IDB_UAC_BACKGROUND there.
#define IDC_BACKGROUND 1010
// ComboBoxEx drop-down list of the carried languages, a flag beside each name.
#define IDC_LANGUAGE_CHOICE 1003
// Automatic check box "Custom installation", unchecked at start.
#define IDC_CUSTOM_INSTALLATION 1004
// Heading and recommendation below the language row (two or more languages).
#define IDC_WELCOME_HEADING 1005
#define IDC_RECOMMENDATION 1006
// Heading and recommendation at the upper position (no language row).
#define IDC_WELCOME_HEADING_UPPER 1007
#define IDC_RECOMMENDATION_UPPER 1008
// Right-aligned, vertically centred label of the language row.
#define IDC_LANGUAGE_LABEL 1009
// Owner-drawn yellow frame of the removal notice; hidden until an upgrade.
#define IDC_NOTICE_FRAME 1012
// Warning sign (IDB_WARNING_SIGN) of the notice; hidden until an upgrade.
#define IDC_NOTICE_SIGN 1013
// Holds the notice text that the frame paints; never shown itself.
#define IDC_NOTICE_TEXT 1014

// --- Controls of IDD_UAC_RETRY ------------------------------------------------

// Cancel button; the same number as IDCANCEL, so Escape and the close box press it.
#define IDC_UAC_CANCEL 2
// Default button Retry; the same number as IDRETRY.
#define IDC_UAC_RETRY 4
// Heading and explanation over the background picture.
#define IDC_UAC_HEADING 2003
#define IDC_UAC_EXPLANATION 2004

// --- Controls of IDD_STARTING -------------------------------------------------

// The message text.
#define IDC_STARTING_MESSAGE 2007
// Marquee progress bar.
#define IDC_STARTING_PROGRESS 1016

// --- Bitmaps ------------------------------------------------------------------

// Background of IDD_WELCOME: 500 x 312 pixels, 8 bits per pixel.
#define IDB_WELCOME_BACKGROUND 202
// Warning sign of the removal notice: 16 x 16 pixels, 24 bits per pixel.
#define IDB_WARNING_SIGN 222
// Background of IDD_UAC_RETRY: 370 x 130 pixels, 8 bits per pixel.
#define IDB_UAC_BACKGROUND 2005

// Flags of the language drop-down: 16 x 14 pixels, 24 bits per pixel.
#define IDB_FLAG_PT_BR 203
#define IDB_FLAG_ZH_CN 204
#define IDB_FLAG_DA_DK 205
#define IDB_FLAG_FR_FR 206
#define IDB_FLAG_DE_DE 207
#define IDB_FLAG_IT_IT 208
#define IDB_FLAG_JA_JP 209
#define IDB_FLAG_KO_KR 210
#define IDB_FLAG_NL_NL 211
#define IDB_FLAG_PL_PL 212
#define IDB_FLAG_RU_RU 213
#define IDB_FLAG_ES_ES 214
#define IDB_FLAG_EN_GB 215
#define IDB_FLAG_EN_US 216
#define IDB_FLAG_ZH_TW 217

// --- Icons --------------------------------------------------------------------
// Both are named resources (strings, not numbers), each with a 32 x 32 and a
// 16 x 16 image:
//   "1"        the window class icon of the hidden window of the
//              operating-system check (LoadIconW(instance, L"1")).
//   "MAINICON" the large and small icon of IDD_STARTING.
// They show the same picture, so whichever the shell picks for the file looks right.

// --- Strings (string table, 13 language variants) ------------------------------

// Caption of the operating-system messages: "System requirements are not met".
#define IDS_OS_REQUIREMENTS_CAPTION 104
// Windows version not supported at all.
#define IDS_OS_NOT_SUPPORTED 105
// Windows XP without Service Pack 2; asks whether to open Windows Update.
#define IDS_OS_SERVICE_PACK_NEEDED 106
