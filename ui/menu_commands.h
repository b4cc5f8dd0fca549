#pragma once
// Command identifiers of the workbench's menu; every QAction carries its own as the property
// "commandId".

namespace corvida::ui {

enum CommandId : int {
    LoadApplicationCommand = 32001,
    SetParameterCommand = 32002,
    AbortCommand = 32003,
    SimulateCommand = 32004,
    ExploreCommand = 32005,
    AboutCommand = 32006,
    // The plot of the last results.
    PlotCommand = 32007,
    // The exact Pareto front of the selection, beside Explore.
    FrontCommand = 32008,
    // Checked: the compiler's default, optimised code; unchecked: -O0, the straightforward code.
    OptimiseCommand = 32009,
};

// Identifier of the one timer of the main window, which ticks once a second while a job runs.
constexpr int kJobTimerId = 1000;
constexpr int kJobTimerPeriodMs = 1000;

} // namespace corvida::ui
