/*
 * Numbers shared by the tables and the code to name the same resource or control.
 */
#pragma once

// Resource identifiers of the program.

#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_DUMP_DIALOG 102
#define IDR_MAINFRAME 128
#define IDI_ABOUT 130

// The low four bits stay zero because WM_SYSCOMMAND uses them internally.
#define IDM_ABOUTBOX 0x0010

#define IDC_PATH 1000
#define IDC_PREV 1001
#define IDC_NEXT 1002
#define IDC_ADDRESS 1003
#define IDC_CHARS 1004
#define IDC_DUMP 1005
#define IDC_SELECT_FILE 1007
#define IDC_PROGRESS 1008
#define IDC_ADDRESS_CAPTION 1009
#define IDC_LAST_ADDRESS 1011
