// Steps of the components whose public header is not part of this build yet:
// they appear on the page as skipped, with the reason.
#include "win/components.h"
#include "win/tour.h"

namespace zqhost {

#ifndef ZQHOST_HAVE_PICTOSCOPE
TourGroup PictoscopeSteps() {
  TourGroup g;
  g.component = "Pictoscope";
  g.unavailable = [] { return Loaded().pictoscope.lib.problem; };
  g.steps.push_back({"Pictoscope: the sample pictures", "The image viewer with the service's sample pictures.", nullptr});
  return g;
}
#endif

#ifndef ZQHOST_HAVE_FINDWELL
TourGroup FindwellSteps() {
  TourGroup g;
  g.component = "Findwell";
  g.unavailable = [] { return Loaded().findwell.lib.problem; };
  g.steps.push_back({"Findwell: search the workspace", "The search dialog against the workspace service.", nullptr});
  return g;
}
#endif

#ifndef ZQHOST_HAVE_CAPTURE
TourGroup CaptureSteps() {
  TourGroup g;
  g.component = "ZenqoCapture";
  g.unavailable = [] { return Loaded().capture.lib.problem; };
  g.steps.push_back({"ZenqoCapture: capture a region", "A screenshot of a region, annotated and saved.", nullptr});
  return g;
}
#endif

}  // namespace zqhost
