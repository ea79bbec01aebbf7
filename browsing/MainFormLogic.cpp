/*
 * Keeps references to the view, disc and opener, which must outlive this object.
 */
#include "browsing/MainFormLogic.h"

#include <utility>

MainFormLogic::MainFormLogic(MainView& view, const DiscRoot& disc, ShellOpener& shell,
                             std::string webAddress)
    : view_(view), disc_(disc), shell_(shell), webAddress_(std::move(webAddress))
{
}
