/*
 * Checks how a world tells a service about components of one type through Meets<Lamp>. Lamps
 * registers itself on construction and withdraws on destruction. Its join and leave lines go into
 * the same journal as the hook lines the lamps inherit from Recorder, so a single list comparison
 * proves the order between the two. The fixture registers the lamp types and empties the journal
 * before each test. The last test covers the fatal messages for asking an object or the world for
 * something it lacks.
 */
#include "engine/scene/Meets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Reflect.h"
#include "engine/scene/World.h"
#include "tests/scene/Recorder.h"

namespace samerti::test {
namespace {

class Lamp : public Recorder {
public:
    static void reflect(TypeBuilder<Lamp>&) {}
};
class FlickeringLamp : public Lamp {
public:
    // Naming Lamp as the base matters to the first test, where a service that meets Lamp is
    // expected to be given a FlickeringLamp too.
    static void reflect(TypeBuilder<FlickeringLamp>& t) { t.template base<Lamp>(); }
};

// A service that keeps the lamps, writing what it is told into the journal.
class Lamps : public Meets<Lamp> {
public:
    // Lamps that are already live are joined during this call, so world_ has to be set before it.
    explicit Lamps(World& world) : world_(world) { world.meet<Lamp>(*this); }
    ~Lamps() { world_.unmeet<Lamp>(*this); }
    void join(Lamp& lamp) override { journal().push_back("join " + lamp.object().name()); }
    void leave(Lamp& lamp) override { journal().push_back("leave " + lamp.object().name()); }

private:
    World& world_;
};

class MeetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Types::add<Lamp>("MeetsTestLamp");
        Types::add<FlickeringLamp>("MeetsTestFlickeringLamp");
        // The journal is a static that outlives a test, so lines from the previous one would
        // otherwise show up here.
        journal().clear();
    }
    World world;
};

// B went live before C but is joined after it, because order holds only within a type. Off is
// disabled and Hidden is inactive, so neither is joined.
TEST_F(MeetsTest, LampsLitBeforeTheServiceJoinInTheOrderTheyWentLiveAndNothingElse) {
    world.create("A").add<Lamp>();
    SceneObject& off = world.create("Off");
    off.add<Lamp>().setEnabled(false);
    SceneObject& hidden = world.create("Hidden");
    hidden.add<Lamp>();
    hidden.setActive(false);
    world.create("B").add<FlickeringLamp>();
    world.create("C").add<Lamp>();
    // Drops the create, enable and disable lines of the setup, leaving only what the service
    // causes.
    journal().clear();

    Lamps lamps(world);
    // Type by type: the plain lamps in the order they went live, then the flickering one.
    EXPECT_EQ(journal(), (std::vector<std::string>{"join A", "join C", "join B"}));
}

TEST_F(MeetsTest, JoinComesBeforeOnEnableAndLeaveAfterOnDisable) {
    Lamps lamps(world);
    SceneObject& o = world.create("Lamp");
    Lamp& lamp = o.add<Lamp>();
    lamp.setEnabled(false);
    // The lamp is already disabled, so this adds no line.
    o.setActive(false);
    lamp.setEnabled(true);  // still inactive: nothing goes live
    o.setActive(true);
    // Destroying a live lamp first takes it through disable and leave, and only then through
    // destroy.
    world.destroyNow(o);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"Lamp.create", "join Lamp", "Lamp.enable", "Lamp.disable",
                                        "leave Lamp", "join Lamp", "Lamp.enable", "Lamp.disable",
                                        "leave Lamp", "Lamp.destroy"}));
}

TEST_F(MeetsTest, AServiceThatLeftHearsNothingMore) {
    auto lamps = std::make_unique<Lamps>(world);
    world.create("Early").add<FlickeringLamp>();
    // Runs the destructor, which calls unmeet. Late then gets its own hook lines but no join.
    lamps.reset();
    journal().clear();
    world.create("Late").add<Lamp>();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Late.create", "Late.enable"}));
}

// Never passed to Types::add, so the message has to fall back on the C++ name. The pattern allows
// any text between the namespace and the class name.
class Unregistered : public Component {};

// Asking for what is not there is a bug: the message names the type as scene files do.
TEST_F(MeetsTest, AMissingComponentIsNamedByItsRegisteredName) {
    SceneObject& o = world.create("Meja");
    EXPECT_DEATH((void)o.get<Lamp>(), "object Meja has no MeetsTestLamp");
    EXPECT_DEATH((void)o.get<Unregistered>(), "object Meja has no samerti::test::.*Unregistered");
    EXPECT_DEATH((void)world.service<Lamps>(), "the world has no samerti::test::.*Lamps");
}

}  // namespace
}  // namespace samerti::test
