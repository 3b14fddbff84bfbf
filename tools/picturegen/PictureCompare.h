// Compares a drawn picture with its committed copy, allowing for what differs between processors and
// nothing else.
//
// The raster engine picks its vector code by the processor it runs on, and those paths round differently:
// blending, and above all turning the premultiplied drawing into the PNG's straight alpha, which moves
// stored colours by a level (and in a nearly transparent pixel one premultiplied level is worth up to 255
// straight ones). So the two pictures are compared premultiplied, as they are composed on the screen, and
//   - a pixel within KNoiseLevels of its committed value in every channel counts as equal;
//   - beyond that, at most KMaxEdgePixels pixels may differ, by any amount (anti-aliasing coverage moving
//     from one edge pixel to its neighbour), each on an edge in both pictures (its eight neighbours span
//     more than KEdgeSpanLevels in a channel) and in a group of at most KMaxGroupPixels touching ones.
// What a real change does is caught: another colour moves a whole area beyond the noise, a moved shape or a
// missing glyph changes a line or a block of touching pixels, a speck changes a pixel on flat ground.
#pragma once

#include <QImage>
#include <QString>

namespace picturecheck {

// Levels (of 255, premultiplied) by which any pixel may differ: the rounding of one blend and of the
// straight-alpha round trip through the PNG file, one level each.
inline constexpr int KNoiseLevels = 2;
// Pixels per picture that may differ by more: a few anti-aliased edge pixels.
inline constexpr int KMaxEdgePixels = 8;
// The largest group of touching pixels beyond the noise: coverage moved between two neighbours.
inline constexpr int KMaxGroupPixels = 2;
// A pixel lies on an edge when its eight neighbours span more than this in one channel; the faintest
// edge drawn, a button's soft shadow, steps by 18 levels, and a gradient by 1 to 3 between neighbours.
inline constexpr int KEdgeSpanLevels = 8;

// How a drawing differs from its committed copy.
struct TPictureDifference {
    bool SameSize = true;
    int Differing = 0;    // pixels that differ at all
    int LargestDelta = 0; // the largest difference of one channel, premultiplied
    int BeyondNoise = 0;  // pixels differing by more than KNoiseLevels
    int OffEdge = 0;      // of those, the ones on flat ground in either picture
    int LargestGroup = 0; // the largest group of touching pixels beyond the noise (8-connected)
};

TPictureDifference ComparePictures(const QImage& Committed, const QImage& Drawn);

// The largest span of one channel over the eight neighbours of (X, Y) of a premultiplied picture: more
// than KEdgeSpanLevels on an edge.
int NeighbourSpan(const QImage& Premultiplied, int X, int Y);

// Whether the difference is what another processor's rounding and anti-aliasing may cause.
bool OnlyAntiAliasing(const TPictureDifference& Difference);

// The figures in one line, for the check's messages.
QString Describe(const TPictureDifference& Difference);

} // namespace picturecheck
