#pragma once

#include "dialogs/CopyThread.h"

#include <QString>

class TBrowsing;

// Pictures pasted into the album shown (full paths, each with its folder's CATALOGS id, 0 or less: looked up): each
// one not yet listed takes the album in the catalogue (a picture
// without a row gets one) and joins the list with its record read from its row; the list is then sorted, filtered
// and shown anew. Nothing outside the album source. Returns the first failure's text, empty when none. Main
// thread.
QString PasteIntoAlbum(TBrowsing &browsing, const TCopyList &files);
