#include "checking/Manifest.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "checking/ManifestFormats.h"

// The manifest as a DAT, written and read back through libxml2: the
// library escapes what it writes, and its parser fetches nothing.
namespace checking {

namespace {

constexpr std::string_view kImageGameSuffix = " (image)";

using manifest_formats::DigestHex;

// The UTF-8 text as XML 1.0 can carry it: a control character other than
// tab, line feed and carriage return, U+FFFE and U+FFFF as U+FFFD.
std::string XmlCarried(std::string_view text)
{
    std::string carried;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            carried += "\xEF\xBF\xBD";
        } else if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            carried += "\xEF\xBF\xBD";
            i += 2;
        } else {
            carried += text[i];
        }
    }
    return carried;
}

bool XmlCanCarry(std::string_view text)
{
    return XmlCarried(text) == text;
}

void InitXml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

const xmlChar* X(const std::string& text)
{
    return X(text.c_str());
}

struct WriterFree {
    void operator()(xmlTextWriter* writer) const { xmlFreeTextWriter(writer); }
};
struct BufferFree {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

void WriteRom(xmlTextWriter* writer, const ManifestEntry& entry)
{
    xmlTextWriterStartElement(writer, X("rom"));
    xmlTextWriterWriteAttribute(writer, X("name"), X(entry.path));
    if (entry.size)
        xmlTextWriterWriteAttribute(writer, X("size"), X(std::to_string(*entry.size)));
    for (const auto& [name, value] : {std::pair<const char*, const std::string&>{"crc", entry.crc32},
                                      {"md5", entry.md5},
                                      {"sha1", entry.sha1},
                                      {"sha256", entry.sha256}}) {
        if (!value.empty())
            xmlTextWriterWriteAttribute(writer, X(name), X(value));
    }
    xmlTextWriterEndElement(writer);
}

void WriteGame(xmlTextWriter* writer, const std::string& name, const std::vector<const ManifestEntry*>& roms)
{
    xmlTextWriterStartElement(writer, X("game"));
    xmlTextWriterWriteAttribute(writer, X("name"), X(name));
    xmlTextWriterWriteElement(writer, X("description"), X(name));
    for (const ManifestEntry* rom : roms)
        WriteRom(writer, *rom);
    xmlTextWriterEndElement(writer);
}

std::string Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, X(name));
    if (!value)
        return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool Named(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, X(name));
}

// A rom element's file; nothing, with `error` set, for a figure that is not one.
std::optional<ManifestEntry> RomOf(xmlNode* rom, std::string& error)
{
    ManifestEntry entry;
    entry.path = Attribute(rom, "name");
    const std::string line = " (line " + std::to_string(xmlGetLineNo(rom)) + ")";
    if (entry.path.empty()) {
        error = "a rom without a name" + line;
        return std::nullopt;
    }
    if (xmlHasProp(rom, X("size"))) {
        const std::string size = Attribute(rom, "size");
        uint64_t value = 0;
        const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), value);
        if (size.empty() || ec != std::errc() || end != size.data() + size.size()) {
            error = "the size of " + entry.path + " is not a number" + line;
            return std::nullopt;
        }
        entry.size = value;
    }
    const struct {
        const char* attribute;
        std::size_t digits;
        std::string* into;
    } digests[] = {
        {"crc", 8, &entry.crc32}, {"md5", 32, &entry.md5}, {"sha1", 40, &entry.sha1}, {"sha256", 64, &entry.sha256}};
    for (const auto& digest : digests) {
        const std::optional<std::string> hex = DigestHex(Attribute(rom, digest.attribute), digest.digits);
        if (!hex) {
            error = std::string("the ") + digest.attribute + " of " + entry.path + " is not one" + line;
            return std::nullopt;
        }
        *digest.into = *hex;
    }
    return entry;
}

}  // namespace

std::optional<Manifest> manifest_formats::ReadDat(std::string_view text, std::string& error)
{
    InitXml();
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "too large";
        return std::nullopt;
    }
    const std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context) {
        error = "out of memory";
        return std::nullopt;
    }
    // Nothing is fetched, no outside entity or DTD is loaded, and the
    // parser's own limits on the document's size stand.
    const std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), "manifest", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        const xmlError* why = xmlCtxtGetLastError(context.get());
        error = "not XML";
        if (why && why->message) {
            std::string message = why->message;
            while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
                message.pop_back();
            error += ": " + message + " (line " + std::to_string(why->line) + ")";
        }
        return std::nullopt;
    }
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !Named(root, "datafile")) {
        error = "not a DAT: its root element is not datafile";
        return std::nullopt;
    }
    Manifest manifest;
    std::vector<xmlNode*> games;
    for (xmlNode* child = root->children; child; child = child->next) {
        if (Named(child, "header")) {
            for (xmlNode* field = child->children; field; field = field->next) {
                if (Named(field, "name")) {
                    xmlChar* name = xmlNodeGetContent(field);
                    manifest.name = name ? reinterpret_cast<const char*>(name) : "";
                    xmlFree(name);
                }
            }
        } else if (Named(child, "game")) {
            games.push_back(child);
        }
    }
    if (games.size() > 2) {
        error = "it holds " + std::to_string(games.size()) + " games: a disc's manifest holds its files and its image";
        return std::nullopt;
    }
    std::unordered_set<std::string> paths;
    for (std::size_t g = 0; g < games.size(); ++g) {
        for (xmlNode* child = games[g]->children; child; child = child->next) {
            if (!Named(child, "rom"))
                continue;
            std::optional<ManifestEntry> entry = RomOf(child, error);
            if (!entry)
                return std::nullopt;
            if (g == 1) {
                if (manifest.image) {
                    error = "its image's game holds more than one rom";
                    return std::nullopt;
                }
                manifest.image = std::move(*entry);
                continue;
            }
            if (!paths.insert(entry->path).second) {
                error = "it names " + entry->path + " twice";
                return std::nullopt;
            }
            manifest.files.push_back(std::move(*entry));
        }
    }
    return manifest;
}

std::string ManifestDat(const Manifest& manifest, std::vector<std::string>* leftOut)
{
    InitXml();
    const std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    std::unique_ptr<xmlTextWriter, WriterFree> writer(buffer ? xmlNewTextWriterMemory(buffer.get(), 0) : nullptr);
    if (!writer)
        return {};
    xmlTextWriterSetIndent(writer.get(), 1);
    xmlTextWriterSetIndentString(writer.get(), X("\t"));
    xmlTextWriterStartDocument(writer.get(), nullptr, "UTF-8", nullptr);
    xmlTextWriterStartElement(writer.get(), X("datafile"));
    const std::string name = XmlCarried(manifest.name);
    xmlTextWriterStartElement(writer.get(), X("header"));
    xmlTextWriterWriteElement(writer.get(), X("name"), X(name));
    xmlTextWriterWriteElement(writer.get(), X("description"), X(name));
    xmlTextWriterEndElement(writer.get());

    std::vector<const ManifestEntry*> roms;
    for (const ManifestEntry& file : manifest.files) {
        if (XmlCanCarry(file.path))
            roms.push_back(&file);
        else if (leftOut)
            leftOut->push_back(file.path);
    }
    WriteGame(writer.get(), name, roms);
    if (manifest.image)
        WriteGame(writer.get(), name + std::string(kImageGameSuffix), {&*manifest.image});
    xmlTextWriterEndDocument(writer.get());
    // Freeing the writer flushes it into the buffer.
    writer.reset();
    return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                       static_cast<std::size_t>(xmlBufferLength(buffer.get())));
}

}  // namespace checking
