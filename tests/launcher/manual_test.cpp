// The manuals keep up with the programs: every option that --help lists is
// documented in the man page's options and in the README, and the man page
// documents no option that the program no longer has.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace vex::test {
namespace {

// "  -h, --help   text" and "  --keys=SCRIPT   text" give -h, --help, --keys.
std::set<std::string> options_in_help(const std::string& help) {
    std::set<std::string> names;
    const std::regex entry(R"(^  (?:(-[A-Za-z]), )?(--[a-z][a-z0-9-]*))");
    size_t start = 0;
    while (start < help.size()) {
        size_t end = help.find('\n', start);
        if (end == std::string::npos) end = help.size();
        std::smatch m;
        const std::string line = help.substr(start, end - start);
        if (std::regex_search(line, m, entry)) {
            if (m[1].matched) names.insert(m[1]);
            names.insert(m[2]);
        }
        start = end + 1;
    }
    return names;
}

// The man page as text: roff escapes for dashes and fonts taken out.
std::string plain_roff(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\\&)"), "");
    return text;
}

// The OPTIONS section of a man page: from ".SH OPTIONS" to the next ".SH".
std::string options_section(const std::string& page) {
    const size_t start = page.find(".SH OPTIONS");
    if (start == std::string::npos) return {};
    const size_t end = page.find("\n.SH ", start + 1);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The options a section documents: the first words of the lines after ".TP".
std::set<std::string> options_in_man_entries(const std::string& section) {
    std::set<std::string> names;
    const std::regex word(R"((^|[\s"])(--?[A-Za-z][a-z0-9-]*))");
    size_t at = 0;
    while ((at = section.find(".TP\n", at)) != std::string::npos) {
        at += 4;
        const std::string line = section.substr(at, section.find('\n', at) - at);
        for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) names.insert((*it)[2]);
    }
    return names;
}

bool mentions(const std::string& text, const std::string& option) {
    const std::regex whole(std::regex_replace(option, std::regex("-"), "\\-") + R"((?![a-z0-9-]))");
    return std::regex_search(text, whole);
}

struct Manual {
    const char* program;
    const char* page;
};
// Names the case by its page, so the test's name does not hold addresses.
void PrintTo(const Manual& m, std::ostream* os) { *os << m.page; }

class Manuals : public ::testing::TestWithParam<Manual> {};

TEST_P(Manuals, EveryOptionOfTheHelpIsDocumented) {
    const ProcessResult help = run_process(std::string(GetParam().program) + " --help");
    ASSERT_EQ(help.exit_status, 0) << help.err;
    const std::set<std::string> options = options_in_help(help.out);
    ASSERT_GE(options.size(), 4u) << "the help lists too few options to be read right:\n" << help.out;

    const std::string page = plain_roff(read_file(std::string(VEX_SOURCE_DIR) + "/" + GetParam().page));
    const std::set<std::string> documented = options_in_man_entries(options_section(page));
    const std::string readme = read_file(std::string(VEX_SOURCE_DIR) + "/README.md");
    for (const std::string& option : options) {
        EXPECT_TRUE(documented.count(option)) << option << " has no entry in the options of " << GetParam().page;
        EXPECT_TRUE(option.size() == 2 || mentions(readme, option)) << option << " is not in README.md";
    }
    for (const std::string& option : documented) {
        EXPECT_TRUE(options.count(option)) << GetParam().page << " documents " << option << ", which --help lacks";
    }

    // "vexasm 0.1.0" from --version is the version in the page's title line.
    const std::string version = run_process(std::string(GetParam().program) + " --version").out;
    const std::string number = version.substr(version.find(' ') + 1, version.find('\n') - version.find(' ') - 1);
    EXPECT_NE(page.substr(0, page.find('\n')).find("\"runvex " + number + "\""), std::string::npos)
        << GetParam().page << " is not of version " << number;
}

INSTANTIATE_TEST_SUITE_P(Programs, Manuals,
                         ::testing::Values(Manual{VEX_RUNVEX, "docs/runvex.1"}, Manual{VEX_VEXASM, "docs/vexasm.1"}),
                         [](const auto& info) { return std::string(info.index == 0 ? "runvex" : "vexasm"); });

// A link in the documents to a file of the tree goes stale when the file moves.
TEST(Manuals, LinksInTheDocumentsNameFilesThatExist) {
    namespace fs = std::filesystem;
    const fs::path source(VEX_SOURCE_DIR);
    std::vector<fs::path> documents = {source / "README.md"};
    for (const auto& entry : fs::directory_iterator(source / "docs")) {
        if (entry.path().extension() == ".md") documents.push_back(entry.path());
    }
    const std::regex link(R"(\]\(([^)#:]+)(#[^)]*)?\))");
    size_t links = 0;
    for (const fs::path& document : documents) {
        const std::string text = read_file(document.string());
        for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it) {
            ++links;
            EXPECT_TRUE(fs::exists(document.parent_path() / (*it)[1].str()))
                << document.filename() << " links to " << (*it)[1] << ", which is not there";
        }
    }
    EXPECT_GT(links, 0u);
}

TEST(Manuals, PagesFormatWithoutWarnings) {
    for (const char* page : {"docs/runvex.1", "docs/vexasm.1"}) {
        const ProcessResult r = run_process("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " +
                                            shell_quote(std::string(VEX_SOURCE_DIR) + "/" + page) + " 2>&1 >/dev/null");
        EXPECT_EQ(r.exit_status, 0) << page;
        EXPECT_EQ(r.out, "") << page;
    }
}

}  // namespace
}  // namespace vex::test
