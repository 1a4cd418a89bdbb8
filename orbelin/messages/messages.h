#pragma once
// orbelin/messages in one include.  The message windows of the windowed
// programs (information, warning, error and question boxes, a text window),
// drawn through guikit; not part of the `orbelin` aggregate.

#include "orbelin/messages/message_windows.h"
