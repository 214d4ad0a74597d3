// Which front end shows a run, the window's options on the command line, and
// the hand-over to a front end that shows graphics.
#include <gtest/gtest.h>

#include "host/command_line.h"
#include "host/front_end_choice.h"
#include "platform/machine.h"

namespace vex::host {
namespace {

using K = FrontEndKind;

// The facts are, in order, a named display, a terminal on standard output, and options that call
// for a headless run. Under Auto the first two add candidates, the third removes all but Headless,
// and Headless comes last so that the list is not empty.
TEST(FrontEndChoice, AutoTriesWindowTerminalHeadlessInTurn) {
    struct Case {
        K requested;
        HostFacts facts;
        std::vector<K> order;
    } cases[] = {
        {K::Auto, {true, true, false}, {K::Window, K::Terminal, K::Headless}},
        {K::Auto, {true, false, false}, {K::Window, K::Headless}},
        {K::Auto, {false, true, false}, {K::Terminal, K::Headless}},
        {K::Auto, {false, false, false}, {K::Headless}},
        // A key script or a dump is served headless.
        {K::Auto, {true, true, true}, {K::Headless}},
        // A named front end is the only one, whatever the host has.
        {K::Window, {false, false, true}, {K::Window}},
        {K::Terminal, {true, false, false}, {K::Terminal}},
        {K::Headless, {true, true, false}, {K::Headless}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(front_end_candidates(c.requested, c.facts), c.order)
            << static_cast<int>(c.requested) << " " << c.facts.display_named << c.facts.stdout_is_terminal
            << c.facts.headless_options;
    }
}

TEST(FrontEndChoice, CommandLineOptions) {
    CommandLine cl;
    // The string is shared by all the parses in this test.
    std::string problem;
    ASSERT_TRUE(parse_command_line({"--frontend=window", "--aspect=square", "--scale=3", "--filter=linear",
                                    "--fullscreen", "--frontend=headless", "X.EXE"},
                                   cl, problem))
        << problem;
    EXPECT_EQ(cl.frontend, K::Headless);  // the last --frontend counts
    EXPECT_EQ(cl.window.aspect, Aspect::Square);
    EXPECT_EQ(cl.window.scale, 3);
    // A number for --scale turns fit off, while --scale=fit below turns it on.
    EXPECT_FALSE(cl.window.fit);
    EXPECT_EQ(cl.window.filter, Filter::Linear);
    EXPECT_TRUE(cl.window.fullscreen);

    CommandLine fit;
    ASSERT_TRUE(parse_command_line({"--scale=fit", "X.EXE"}, fit, problem));
    EXPECT_TRUE(fit.window.fit);

    // The values cover unknown names, empty values, the numbers 0 and 17, and a number with text
    // after it.
    for (const char* bad : {"--frontend=sdl", "--frontend=", "--aspect=16:9", "--scale=0", "--scale=17", "--scale=2x",
                            "--scale=", "--filter=cubic"}) {
        CommandLine c;
        // Cleared first, so that a message left by the previous option cannot pass for one about
        // this option.
        problem.clear();
        EXPECT_FALSE(parse_command_line({bad, "X.EXE"}, c, problem)) << bad;
        EXPECT_FALSE(problem.empty()) << bad;
    }
}

// A front end that does nothing but answer shows_graphics with the value it was built with, which
// is what the hand-over below depends on.
class StubFrontEnd final : public platform::FrontEnd {
public:
    explicit StubFrontEnd(bool graphics) : graphics_(graphics) {}
    void poll(platform::Machine&) override {}
    bool wait_for_input(platform::Machine&) override { return true; }
    bool input_exhausted() const override { return false; }
    bool shows_graphics() const override { return graphics_; }

private:
    bool graphics_;
};

TEST(FrontEndChoice, GraphicsHandOverToAFrontEndThatShowsThem) {
    platform::Machine m;
    m.front_end = std::make_unique<StubFrontEnd>(false);
    // No opener has been set yet, so the text front end stays and the answer is false.
    EXPECT_FALSE(m.prepare_graphics_display());  // nobody to hand over to

    int opened = 0;
    // A null result must leave the old front end in place, because m.front_end is used again right
    // after. It also must not block a later try with another opener.
    m.open_graphics_front_end = [&opened](platform::Machine&) -> std::unique_ptr<platform::FrontEnd> {
        ++opened;
        return nullptr;  // no display after all
    };
    EXPECT_FALSE(m.prepare_graphics_display());
    EXPECT_FALSE(m.front_end->shows_graphics());

    m.open_graphics_front_end = [&opened](platform::Machine&) -> std::unique_ptr<platform::FrontEnd> {
        ++opened;
        return std::make_unique<StubFrontEnd>(true);
    };
    // Now the opened front end replaces the old one in m.front_end.
    EXPECT_TRUE(m.prepare_graphics_display());
    EXPECT_TRUE(m.front_end->shows_graphics());
    EXPECT_TRUE(m.prepare_graphics_display());  // already there: nothing opens again
    // One failed try and one that worked; the last call finds graphics already shown and does not
    // run the opener.
    EXPECT_EQ(opened, 2);
}

}  // namespace
}  // namespace vex::host
