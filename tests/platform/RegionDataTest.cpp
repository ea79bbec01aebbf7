#include <QtTest>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/RegionData.h"

using platform::ParseRegionData;
using platform::RegionRect;

namespace {

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutRect(std::string& out, const RegionRect& r)
{
    PutU32(out, static_cast<uint32_t>(r.left));
    PutU32(out, static_cast<uint32_t>(r.top));
    PutU32(out, static_cast<uint32_t>(r.right));
    PutU32(out, static_cast<uint32_t>(r.bottom));
}

struct Record {
    uint32_t headerSize = 32;
    uint32_t type = 1;
    std::vector<RegionRect> rects{{0, 0, 800, 599}, {1, 599, 800, 600}};
    RegionRect bounds{0, 0, 800, 600};
    int32_t countAdjust = 0;    // added to the stored rectangle count
    int32_t lengthAdjust = 0;   // added to the stored byte count
};

std::string Encode(const Record& record)
{
    std::string body;
    PutU32(body, record.headerSize);
    PutU32(body, record.type);
    PutU32(body, static_cast<uint32_t>(record.rects.size()) + static_cast<uint32_t>(record.countAdjust));
    PutU32(body, static_cast<uint32_t>(record.rects.size() * 16));
    PutRect(body, record.bounds);
    for (const RegionRect& r : record.rects)
        PutRect(body, r);
    std::string out;
    PutU32(out, static_cast<uint32_t>(body.size()) + static_cast<uint32_t>(record.lengthAdjust));
    return out + body;
}

}  // namespace

class RegionDataTest : public QObject {
    Q_OBJECT
private slots:
    void parsesTheWindowShape()
    {
        const auto shape = ParseRegionData(Encode(Record{}));
        QCOMPARE(shape.rects.size(), std::size_t{2});
        QVERIFY((shape.rects[0] == RegionRect{0, 0, 800, 599}));
        QVERIFY((shape.rects[1] == RegionRect{1, 599, 800, 600}));
        QVERIFY((shape.bounds == RegionRect{0, 0, 800, 600}));
    }

    void readsNegativeAndLargeCoordinates()
    {
        Record record;
        record.rects = {{-5, -7, 70000, 3}};
        record.bounds = {-5, -7, 70000, 3};
        const auto shape = ParseRegionData(Encode(record));
        QVERIFY((shape.rects.at(0) == RegionRect{-5, -7, 70000, 3}));
    }

    void acceptsAnEmptyRegion()
    {
        Record record;
        record.rects.clear();
        record.bounds = {0, 0, 0, 0};
        QVERIFY(ParseRegionData(Encode(record)).rects.empty());
    }

    void theShippedSkinRegionIsTheTwoRectangles()
    {
        std::ifstream file(SAMPLE_DISC_DIR "/../assets/skin.rgn", std::ios::binary);
        QVERIFY(file.good());
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto shape = ParseRegionData(bytes);
        QCOMPARE(shape.rects.size(), std::size_t{2});
        QVERIFY((shape.rects[0] == RegionRect{0, 0, 800, 599}));
        QVERIFY((shape.rects[1] == RegionRect{1, 599, 800, 600}));
        QVERIFY((shape.bounds == RegionRect{0, 0, 800, 600}));
    }

    void refusesDamagedData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const std::string good = Encode(Record{});
        auto add = [](const char* name, const std::string& bytes) {
            QTest::newRow(name) << QByteArray::fromStdString(bytes);
        };
        add("empty", "");
        add("shorter than the byte count", good.substr(0, 3));
        add("truncated header", good.substr(0, 20));
        add("truncated rectangle", good.substr(0, good.size() - 1));
        add("trailing byte", good + '\0');
        Record r;
        r.lengthAdjust = 4;
        add("byte count too large", Encode(r));
        r = {};
        r.lengthAdjust = -16;
        add("byte count too small", Encode(r));
        r = {};
        r.headerSize = 40;
        add("header size not 32", Encode(r));
        r = {};
        r.type = 2;
        add("type not rectangles", Encode(r));
        r = {};
        r.countAdjust = 1;
        add("more rectangles than bytes", Encode(r));
        r = {};
        r.countAdjust = static_cast<int32_t>(0x7FFFFFFF);
        add("huge count", Encode(r));
        r = {};
        r.rects[1] = {800, 599, 1, 600};
        add("inverted rectangle", Encode(r));
        r = {};
        r.bounds = {0, 600, 800, 0};
        add("inverted bounds", Encode(r));
    }

    void refusesDamagedData()
    {
        QFETCH(QByteArray, bytes);
        try {
            ParseRegionData(std::string_view(bytes.constData(), bytes.size()));
            QFAIL("damaged region data was accepted");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("Region data is not valid"));
        }
    }
};

QTEST_GUILESS_MAIN(RegionDataTest)
#include "RegionDataTest.moc"
