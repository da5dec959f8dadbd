// Resource numbers of the welcome page's peer.
#pragma once

#define IDD_ONE_DIALOG 100
#define IDB_ONE_BACKGROUND 101
#define IDB_ONE_SIGN 102
