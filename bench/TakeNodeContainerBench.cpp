// Property-to-curve bindings at scale: one container binds a property to
// n curves, then the curves are destroyed in the order they were bound, each
// destruction unbinding its binding (the order that costs most when a
// binding is looked for from the back of the list).
//
//   TakeNodeContainerBench
//
// Each figure is measured in a fresh process, the median of five rounds:
// nanoseconds per binding to bind and to tear down, beside their anchor from
// the same rounds: the same curves, each given and then relieved of one
// plain change callback (bind) and destroyed with it (tear down). The
// teardown at 100,000 bindings against 10,000 shows the growth: linear
// costs keep the time per binding about equal (ratio about 1). The memory
// per binding is printed beside the curve's own callback entry.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/YFCurve.h"
#include "bench/BenchSupport.h"
#include "object/YMoxPropertyHandler.h"
#include "object/YPropertyValueType.h"
#include "scene/YMoxTakeNodeContainer.h"

namespace {

using bench::Clock;

class BenchContainer : public YMoxTakeNodeContainer {
public:
    BenchContainer() : YMoxTakeNodeContainer(nullptr, "Bench", nullptr) {}
    int GetObjectKind() const override { return 10; }
    void CreateTakeNodeChannels(YMoxTakeNode*) override {}
    YMoxUserProperty* CreateUserProperty(YProperty*) override { return nullptr; }
};

void Ignore(YFCurve*, YFCurveEventRecord*, void*) {}

std::vector<std::unique_ptr<YFCurve>> MakeCurves(int n)
{
    std::vector<std::unique_ptr<YFCurve>> curves(static_cast<size_t>(n));
    for (std::unique_ptr<YFCurve>& curve : curves)
        curve.reset(YFCurve::Create());
    return curves;
}

// Seconds to bind (teardown false) or to tear down n bindings.
double RunBindings(int n, bool teardown)
{
    YMoxPropertyHandler set;
    YProperty* property = set.CreateProperty("Speed", eValueDouble, nullptr, true, false, nullptr);
    std::vector<std::unique_ptr<YFCurve>> curves = MakeCurves(n);
    BenchContainer container;
    Clock::time_point start = Clock::now();
    for (std::unique_ptr<YFCurve>& curve : curves)
        container.BindPropertyToChannel(property, 0, curve.get());
    const double bind = bench::SecondsSince(start);
    start = Clock::now();
    for (std::unique_ptr<YFCurve>& curve : curves)
        curve.reset();
    const double down = bench::SecondsSince(start);
    if (container.GetBindingCount() != 0)
        std::printf("bindings left: %d\n", container.GetBindingCount());
    return teardown ? down : bind;
}

// The anchor: one plain callback a curve, added, then the curves destroyed.
double RunAnchor(int n, bool teardown)
{
    std::vector<std::unique_ptr<YFCurve>> curves = MakeCurves(n);
    Clock::time_point start = Clock::now();
    for (std::unique_ptr<YFCurve>& curve : curves)
        curve->AddChangeCallback(&Ignore, curve.get());
    const double bind = bench::SecondsSince(start);
    start = Clock::now();
    for (std::unique_ptr<YFCurve>& curve : curves)
        curve.reset();
    const double down = bench::SecondsSince(start);
    return teardown ? down : bind;
}

struct FigureSpec {
    const char* name;
    int n;
    bool anchor;
    bool teardown;
};
const FigureSpec kFigures[] = {
    {"bind_100k", 100000, false, false},   {"anchor_bind_100k", 100000, true, false},
    {"down_100k", 100000, false, true},    {"anchor_down_100k", 100000, true, true},
    {"down_10k", 10000, false, true},      {"anchor_down_10k", 10000, true, true},
};

double PerBindingNs(double seconds, int n) { return seconds * 1e9 / n; }

} // namespace

int main(int argc, char** argv)
{
    const std::string figure = bench::FigureArgument(argc, argv);
    if (!figure.empty()) {
        for (const FigureSpec& spec : kFigures)
            if (figure == spec.name) {
                bench::PrintFigure(spec.anchor ? RunAnchor(spec.n, spec.teardown) : RunBindings(spec.n, spec.teardown));
                return 0;
            }
        return 1;
    }
    std::vector<std::string> names;
    for (const FigureSpec& spec : kFigures)
        names.push_back(spec.name);
    const std::vector<double> seconds = bench::MedianInFreshProcesses(names, 5);
    std::vector<double> ns;
    for (size_t i = 0; i < seconds.size(); ++i)
        ns.push_back(PerBindingNs(seconds[i], kFigures[i].n));
    std::printf("Property-to-curve bindings, ns per binding, medians of 5 fresh processes (%s)\n",
                bench::RatioNote());
    std::printf("  bind      100k: %7.1f   anchor (plain callback) %7.1f   ratio %.2f\n", ns[0], ns[1], ns[0] / ns[1]);
    std::printf("  tear down 100k: %7.1f   anchor (plain callback) %7.1f   ratio %.2f\n", ns[2], ns[3], ns[2] / ns[3]);
    std::printf("  tear down  10k: %7.1f   anchor (plain callback) %7.1f   ratio %.2f\n", ns[4], ns[5], ns[4] / ns[5]);
    std::printf("  growth: tear down per binding at 100k / at 10k = %.2f (linear: about 1)\n", ns[2] / ns[4]);
    std::printf("  memory per binding: %zu bytes (record and its list slot) beside the curve's callback entry\n",
                sizeof(YMoxPropertyChannelBinding) + sizeof(std::unique_ptr<YMoxPropertyChannelBinding>));
    return 0;
}
