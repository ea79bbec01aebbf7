// Every catalogue the command writes, of one disc and of several, against
// its JSON Schema in docs/schema, by a real validator (python3-jsonschema,
// validate_json.py); and documents that break the schema are refused by it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "checking/CatalogueExport.h"
#include "shelf/ShelfCatalogue.h"
#include "TestShelf.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kOneDisc = fs::path(SCHEMA_DIR) / "catalogue.schema.json";
const fs::path kShelf = fs::path(SCHEMA_DIR) / "shelf-catalogue.schema.json";

struct Validated {
    int exitCode = -1;
    std::string said;
};

// The validator on the documents (each written to a file of its own).
Validated Validate(const fs::path& schema, const std::vector<std::string>& documents, const fs::path& folder)
{
    std::vector<std::string> args = {PYTHON3, VALIDATE_JSON, schema.string()};
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const fs::path file = folder / ("document-" + std::to_string(i) + ".json");
        test_shelf::Write(file, documents[i]);
        args.push_back(file.string());
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string said = (folder / "validator.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    Validated validated;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            validated.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    validated.said = disc_images::ReadAll(said);
    return validated;
}

std::string OneDisc(const fs::path& root)
{
    std::ostringstream out, err;
    checking::RunCatalogueExport(root, out, err);
    return out.str();
}

TEST(SchemaTest, EveryCatalogueValidatesAgainstItsSchema)
{
    const test_shelf::TestShelf made;
    const std::vector<std::string> oneDisc = {
        OneDisc(SAMPLE_DISC_DIR),
        OneDisc(made.Shelf() / "sample.iso"),
        OneDisc(made.Shelf() / "zipped.zip"),
        OneDisc(made.Shelf() / "other.iso"),  // a shared UID: sharedNotes
        OneDisc(made.Shelf() / "damaged.iso"),
        OneDisc(made.Base() / "missing"),
    };
    ASSERT_NE(oneDisc[3].find("\"sharedNotes\""), std::string::npos) << oneDisc[3];
    ASSERT_NE(oneDisc[3].find("\"see\": 0"), std::string::npos) << oneDisc[3];

    std::vector<std::string> several;
    for (int run = 0; run < 2; ++run) {  // read, then from the library
        std::ostringstream out, err;
        shelf::RunShelfCatalogue(made.Shelf(), made.LibraryFile(), out, err);
        several.push_back(out.str());
    }
    {
        std::ostringstream out;
        shelf::RunRootsCatalogue({made.Shelf() / "sample.iso", made.Shelf() / "other.iso", made.Shelf() / "notes.txt",
                                  made.Base() / "missing"},
                                 out);
        several.push_back(out.str());
        std::ostringstream cannot, err;
        shelf::RunShelfCatalogue(made.Base() / "missing", made.LibraryFile(), cannot, err);
        several.push_back(cannot.str());
    }

    const Validated one = Validate(kOneDisc, oneDisc, made.Base());
    EXPECT_EQ(one.exitCode, 0) << one.said;
    const Validated shelfValidated = Validate(kShelf, several, made.Base());
    EXPECT_EQ(shelfValidated.exitCode, 0) << shelfValidated.said;

    // Each schema is its document's alone.
    EXPECT_EQ(Validate(kOneDisc, {several[0]}, made.Base()).exitCode, 1);
    EXPECT_EQ(Validate(kShelf, {oneDisc[0]}, made.Base()).exitCode, 1);
}

// The validator and the schemas catch what a document gets wrong.
TEST(SchemaTest, DocumentsThatBreakTheSchemaAreRefused)
{
    const test_shelf::TestShelf made;
    std::ostringstream out, err;
    shelf::RunRootsCatalogue({made.Shelf() / "other.iso"}, out);
    const Json shelfDocument = Json::parse(out.str());
    const Json oneDisc = Json::parse(OneDisc(made.Shelf() / "other.iso"));
    ASSERT_EQ(Validate(kShelf, {shelfDocument.dump()}, made.Base()).exitCode, 0);
    ASSERT_EQ(Validate(kOneDisc, {oneDisc.dump()}, made.Base()).exitCode, 0);

    const struct {
        const char* what;
        const fs::path& schema;
        Json document;
        void (*spoil)(Json&);
        const char* said;
    } cases[] = {
        {"a program without its releases", kShelf, shelfDocument, [](Json& d) { d["programs"][0].erase("releases"); },
         "'releases' is a required property"},
        {"a disc with a key of its own", kShelf, shelfDocument, [](Json& d) { d["discs"][0]["colour"] = "red"; },
         "Additional properties"},
        {"a checksum in capitals", kShelf, shelfDocument,
         [](Json& d) {
             std::string& sha = d["programs"][0]["releases"][0]["sha256"].get_ref<std::string&>();
             sha[0] = 'A';
         },
         "does not match"},
        {"a release with no place", kShelf, shelfDocument,
         [](Json& d) { d["programs"][0]["releases"][0]["places"] = Json::array(); }, "places"},
        {"a program's kind no one knows", kOneDisc, oneDisc, [](Json& d) { d["programs"][0]["kind"] = "deb"; },
         "is not one of"},
        {"a UID in another form", kOneDisc, oneDisc, [](Json& d) { d["programs"][0]["details"]["uid"] = "10BEEF00"; },
         "details/uid"},
        {"a note pointing at nothing by a text", kOneDisc, oneDisc,
         [](Json& d) { d["programs"][1]["problems"][0]["see"] = "first"; }, "problems/0/see"},
        {"a code no one knows", kOneDisc, oneDisc, [](Json& d) { d["programs"][0]["details"]["code"] = "basic"; },
         "details/code"},
        {"a release in another form", kOneDisc, oneDisc,
         [](Json& d) { d["programs"][0]["details"]["release"] = "er5"; }, "details/release"},
        {"a requisite without its UID", kOneDisc, oneDisc,
         [](Json& d) {
             d["programs"][0]["details"]["requisites"] =
                 Json::array({Json{{"version", "1.00"}, {"names", Json::object()}, {"onDisc", Json::array()}}});
         },
         "uid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json spoilt = c.document;
        c.spoil(spoilt);
        const Validated validated = Validate(c.schema, {spoilt.dump()}, made.Base());
        EXPECT_EQ(validated.exitCode, 1) << validated.said;
        EXPECT_NE(validated.said.find(c.said), std::string::npos) << validated.said;
    }
}

}  // namespace
