#include "wild/WildCorpus.h"

#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "pictures/Picture.h"
#include "painting/MetafilePainter.h"
#include "painting/ToQImage.h"
#include "support/HostPicture.h"

namespace fs = std::filesystem;

namespace wild {

namespace {

constexpr int kSide = 64;
constexpr int kInkBelow = 224;  // a grey darker than this is drawing, not background

std::string KindOf(const std::string& file)
{
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".jpg" || ext == ".jpeg")
        return "jpeg";
    if (ext == ".cur")
        return "ico";
    return ext.empty() ? "" : ext.substr(1);
}

QImage Grey(const QImage& image)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat.scaled(kSide, kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

double InkOf(const QImage& grey)
{
    int ink = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            ink += grey.constScanLine(y)[x] < kInkBelow ? 1 : 0;
    return static_cast<double>(ink) / (grey.width() * grey.height());
}

// The picture drawn on white at `size`: a metafile played into the whole
// rectangle, a raster picture scaled to it.
QImage Draw(pictures::Picture& picture, const QSize& size)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    if (picture.Empty())
        return canvas;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const pictures::metafile::Metafile* records = picture.Records()) {
        painting::PaintMetafile(painter, *records, QRect(QPoint(0, 0), size));
    } else if (const pictures::Image* pixels = picture.Pixels()) {
        painter.drawImage(QRect(QPoint(0, 0), size), painting::ToQImage(*pixels));
    }
    return canvas;
}

}  // namespace

std::string Folder()
{
    return (fs::path(PICTURE_TESTDATA_DIR) / ".." / "wild").lexically_normal().string();
}

std::vector<std::string> Files()
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(Folder()) / "files"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::map<std::string, std::string> ReadList(const std::string& listName)
{
    std::map<std::string, std::string> list;
    std::ifstream in(fs::path(Folder()) / listName);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string file;
        fields >> file;
        std::string reason;
        std::getline(fields >> std::ws, reason);
        list[file] = reason;
    }
    return list;
}

// Fills in the scores of a drawing against its reference.
void Score(const QImage& drawn, const QImage& reference, Result& r)
{
    const QImage ours = Grey(drawn);
    const QImage theirs = Grey(reference);
    r.ink = InkOf(ours);
    r.referenceInk = InkOf(theirs);
    double difference = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            difference += std::abs(ours.constScanLine(y)[x] - theirs.constScanLine(y)[x]);
    r.similarity = 1.0 - difference / (255.0 * kSide * kSide);
    r.blank = r.referenceInk > 0.02 && r.ink < r.referenceInk / 4;
}

Result Compare(const std::string& file)
{
    Result r;
    r.file = file;
    r.kind = KindOf(file);
    const fs::path path = fs::path(Folder()) / "files" / file;
    const QImage reference(QString::fromStdString((fs::path(Folder()) / "references" / (file + ".png")).string()));
    r.hasReference = !reference.isNull();
    QImage drawn;
    try {
        std::unique_ptr<pictures::Picture> picture = picture_tests::LoadPicture(file, path);
        const QSize size = r.hasReference
                               ? reference.size()
                               : QSize(std::clamp(picture->Width(), 1, 256), std::clamp(picture->Height(), 1, 256));
        drawn = Draw(*picture, size);
        r.decoded = true;
    } catch (const std::exception& error) {
        r.error = error.what();
        return r;
    }
    if (r.hasReference)
        Score(drawn, reference, r);
    else
        r.ink = InkOf(Grey(drawn));
    return r;
}

bool Within(const Result& r)
{
    return r.decoded && r.hasReference && !r.blank && r.similarity >= kMinSimilarity;
}

std::string Describe(const Result& r)
{
    char line[200];
    if (!r.decoded)
        std::snprintf(line, sizeof line, "refused (%s)%s", r.error.c_str(), r.hasReference ? "" : ", no reference");
    else if (!r.hasReference)
        std::snprintf(line, sizeof line, "drawn, no reference");
    else
        std::snprintf(line, sizeof line, "similarity %.3f, ink %.3f of the reference's %.3f%s", r.similarity, r.ink,
                      r.referenceInk, r.blank ? ", BLANK" : "");
    return line;
}

}  // namespace wild
