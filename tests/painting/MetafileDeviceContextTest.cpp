// The state a metafile's records set, read back from its device context:
// the levels RestoreDC goes back to and the order world transforms compose in.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "pictures/metafile/Metafile.h"
#include "painting/MetafileDeviceContext.h"

namespace metafile = pictures::metafile;
using painting::playing::DeviceContext;

namespace {

metafile::Metafile Emf()
{
    metafile::Metafile metafile;
    metafile.enhanced = true;
    metafile.width = metafile.height = 100;
    metafile.frame = {0, 0, 100, 100};
    metafile.devicePixelsPerMmX = metafile.devicePixelsPerMmY = 4;
    return metafile;
}

metafile::SelectPen PenOfWidth(int width)
{
    metafile::Pen pen;
    pen.width = width;
    return {pen};
}

struct RestoreCase {
    int which;
    int width;           // the pen's width after the RestoreDC
    int widthAfterNext;  // ... and after one more RestoreDC{-1}
};

// Pens of widths 1, 2 and 3 saved in that order, 4 selected.
TEST(MetafileDeviceContextTest, RestoreGoesBackTheLevelsAsked)
{
    const RestoreCase cases[] = {
        {-1, 3, 2}, {-2, 2, 1}, {-3, 1, 1},  // that many levels back
        {1, 1, 1},  {3, 3, 2},               // back to that level
        {0, 4, 3},  {-4, 4, 3}, {4, 4, 3},   // none such: nothing changes
    };
    const metafile::Metafile emf = Emf();
    for (const RestoreCase& c : cases) {
        QImage image(100, 100, QImage::Format_RGB32);
        QPainter painter(&image);
        DeviceContext dc(painter, emf, QRect(0, 0, 100, 100));
        dc.BeginPicture();
        for (int width = 1; width <= 3; ++width) {
            dc.Apply(PenOfWidth(width));
            dc.Apply(metafile::SaveDC{});
        }
        dc.Apply(PenOfWidth(4));
        dc.Apply(metafile::RestoreDC{c.which});
        EXPECT_EQ(dc.State().pen.width, c.width) << "RestoreDC " << c.which;
        dc.Apply(metafile::RestoreDC{-1});
        EXPECT_EQ(dc.State().pen.width, c.widthAfterNext) << "RestoreDC " << c.which << ", then -1";
        dc.EndPicture();
    }
}

TEST(MetafileDeviceContextTest, WorldTransformsComposeInTheirOrderAndDamagedOnesAreIgnored)
{
    const metafile::Xform shift{1, 0, 0, 1, 10, 0};
    const metafile::Xform twice{2, 0, 0, 2, 0, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<metafile::ModifyWorldTransform> changes;
        double x;  // where the world takes (1, 0)
    };
    const Case cases[] = {
        {{{twice, 2}}, 12},               // the new one first, then the shift
        {{{twice, 3}}, 22},               // the shift first
        {{{twice, 4}}, 2},                // in its place
        {{{twice, 1}}, 1},                // back to none
        {{{{0, 0, 0, 0, 5, 5}, 4}}, 11},  // flattens everything
        {{{{nan, 0, 0, 1, 0, 0}, 4}}, 11},
        {{{twice, 9}}, 11},  // no such mode
    };
    const metafile::Metafile emf = Emf();
    for (const Case& c : cases) {
        QImage image(100, 100, QImage::Format_RGB32);
        QPainter painter(&image);
        DeviceContext dc(painter, emf, QRect(0, 0, 100, 100));
        dc.Apply(metafile::SetWorldTransform{shift});
        for (const metafile::ModifyWorldTransform& change : c.changes)
            dc.Apply(change);
        const QPointF at = dc.State().world.map(QPointF(1, 0));
        EXPECT_DOUBLE_EQ(at.x(), c.x) << "mode " << c.changes.front().mode;
        EXPECT_DOUBLE_EQ(at.y(), 0);
    }
}

}  // namespace
