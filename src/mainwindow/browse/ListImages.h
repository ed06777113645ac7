#pragma once

#include <QIcon>
#include <QImage>

class QPainter;
class QRect;

// The detail list's picture lists (small and large): 0 none, 1 ascending and 2 descending sort arrows, 3 the parent
// folder, 4 a folder, 5 to 18 the picture types by their file-type icon index, 19 a file that is no picture,
// 20 to 25 the ratings 0 to 5. Drawn by the program itself. Main thread.
namespace ListImages {

inline constexpr int kNone = 0;
inline constexpr int kSortAscending = 1;
inline constexpr int kSortDescending = 2;
inline constexpr int kParentFolder = 3;
inline constexpr int kFolder = 4;
inline constexpr int kFirstRating = 20;

// The picture of an index at an edge of 16 (small list) or 32 (large list); a null icon for 0 and unknown indexes.
QIcon icon(int index, int edge);

// The two folder pictures of the thumbnail grid ("Folder128" and "Folder128Up") and its frame pictures
// ("ThumbNormal" and "ThumbSelected", 120 x 120), from the program's resources.
QImage resourcePicture(const char *name);

// Draws a rating as five stars, the first `rating` of them filled, centred in rect.
void paintRatingStars(QPainter &painter, const QRect &rect, int rating, bool onDark);

} // namespace ListImages
