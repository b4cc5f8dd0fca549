/*
 * Turns the argument list into a filled Invocation, or into printed help or an error together with
 * an exit status. The arguments are first checked for an unknown command and have their --set
 * forms joined; CLI11 then parses them against subcommands built mostly from one table, and last
 * the texts collected for compiler flags, shard and parameter values are checked and applied.
 * CLI11 writes straight into the caller's Invocation, so it may be partly filled when a status
 * other than kRunJob comes back.
 */
#include "command_line.h"

#include "exit_codes.h"
#include "set_option.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <sstream>
#include <string_view>

#ifndef CORVIDA_VERSION
// A build that defines no version makes --version print "corvida unknown".
#define CORVIDA_VERSION "unknown"
#endif

namespace corvida::cli {
namespace {

// A row here gives a command its subcommand, its help page and its value of inv.command. The
// messages that list the commands, and the dispatch in runCommandLine, have to be extended by
// hand.
struct Job {
    const char* name;
    const char* summary;
    // Decides whether the command gets --output-dir and --csv.
    bool writesResults;
};

constexpr Job kJobs[] = {
    {"simulate", "Simulate every configuration of the selection", true},
    {"explore", "Find the Pareto-optimal (time, power) configurations of the selection", true},
    {"front",
     "Find the exact Pareto front of the selection (NAME.front.txt); --compare measures how "
     "close an exploration's par file comes to it",
     true},
    {"run", "Run one configuration: the program's output to stdout, its statistics to stderr",
     false},
};

// The parameter names, wrapped to lines of at most 80 characters.
std::string wrappedParameterNames() {
    std::string text = "  ", line;
    for (int p = 0; p < kParameterCount; ++p) {
        const std::string name =
            std::string(parameterIdentifier(p)) + (p + 1 < kParameterCount ? "," : "");
        // The 76 covers the pending line, a space and the next name with its comma; the indent
        // makes that 78 characters. A pending line of 70 still takes a name of 5, but not one of
        // 6. An empty line is never flushed, so an overlong name stands alone with no blank line
        // before it.
        if (!line.empty() && line.size() + 1 + name.size() > 76) {
            text += line + "\n  ";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + name;
    }
    // The loop flushes a line only when the next name does not fit, so the last one is still
    // pending here.
    return text + line;
}

// Shared by the general help and the commands in kJobs; merge shows only the exit codes, since it
// has no --set.
std::string footer() {
    return "SOURCE is a C file (.c), several C files of one program, or an assembly file "
           "(.s).\nNAME is one of:\n" +
           wrappedParameterNames() +
           "\nVALUES is a comma-separated list of labels as the parameter dialog shows them\n"
           "(1K, 16, Bi, 2.8), of numbers (1024, 3.3), all, or none; case does not matter.\n"
           "Parameters not named keep the default selection.\n\n"
           "Examples:\n"
           "  corvida simulate fir.c --set SupplyVoltage=all --set ICacheSize 1K,2K\n"
           "  corvida explore fir.c --set SupplyVoltage=all --csv --output-dir results\n"
           "  corvida run fir.c --set SupplyVoltage=3.3\n"
           "  corvida simulate fir.c --set SupplyVoltage=all --shard 2/4   (then: corvida merge "
           "fir.c)\n\n" +
           kExitCodeHelp;
}

// help and merge have no row in kJobs and are therefore named here; a command missing from this
// test is refused before CLI11 sees it.
bool isJob(const std::string& name) {
    for (const Job& job : kJobs)
        if (name == job.name) return true;
    return name == "help" || name == "merge";
}

} // namespace

int parseCommandLine(int argc, const char* const* argv, Invocation& inv, std::ostream& out,
                     std::ostream& err) {
    // Needs argc to be at least 1: the program name is skipped here and put back for CLI11 below.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Only a bare unknown word is answered here. No arguments, an empty first argument or a
    // leading option such as --help go on to CLI11.
    if (!args.empty() && !args[0].empty() && args[0][0] != '-' && !isJob(args[0])) {
        err << "corvida: unknown command '" << args[0]
            << "'; the commands are simulate, explore, front, run, merge and help\n"
               "Run 'corvida --help' for more.\n";
        return kExitUsage;
    }
    // The --set option below takes exactly one value, so the form NAME VALUES has to become one
    // argument first; otherwise VALUES would be read as a SOURCE.
    args = joinSetArguments(args);

    CLI::App app("Corvida tunes the 19 parameters of a MIPS platform (caches, buses, voltage)\n"
                 "to one C program.",
                 "corvida");
    app.set_version_flag("--version", std::string("corvida ") + CORVIDA_VERSION);
    app.require_subcommand(1);
    app.footer(footer());

    // CLI11 keeps references to these strings and fills them during app.parse, so they are
    // declared outside the loop and read only after the parse. The subcommands can share them
    // because one run selects a single subcommand.
    std::vector<std::string> sets;
    std::string shardText;
    std::string cflagsText;
    for (const Job& job : kJobs) {
        CLI::App* sub = app.add_subcommand(job.name, job.summary);
        sub->add_option("SOURCE", inv.sources,
                        "The program: one or more C files (compiled on their own and linked; the "
                        "first names the result files), or one .s file")
            ->required()
            ->type_name("");
        // One value per --set keeps the option from swallowing the SOURCE after it, as in "--set
        // A=1 fir.c". TakeAll gathers the repeats in the order given, on which the rule that the
        // last one wins depends.
        sub->add_option("--set", sets,
                        "Select values of a parameter: --set NAME=VALUES or --set NAME VALUES "
                        "(repeatable; the last one for a parameter wins)")
            ->type_name("NAME=VALUES")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->allow_extra_args(false);
        sub->add_flag("-q,--quiet", inv.quiet,
                      "No progress or notes on stderr; warnings and errors still show");
        // The range refuses an explicit 0, so 0 in inv.jobs can only mean that the option was
        // absent.
        sub->add_option("-j,--jobs", inv.jobs, "Threads for the job (default: one per core)")
            ->type_name("N")
            ->check(CLI::Range(1u, 1024u));
        sub->add_option("--cflags", cflagsText,
                        "C compiler options: --cflags=-O0 for the straightforward code; the "
                        "default is the optimised code (-O2)")
            ->type_name("FLAGS");
        if (job.writesResults) {
            sub->add_option("-o,--output-dir", inv.outputDirectory,
                            "Folder for the result files (made if missing; default: the "
                            "working directory)")
                ->type_name("DIR");
            sub->add_flag("--csv", inv.csv,
                          "Also write NAME.rep.csv and NAME.par.csv (one row per line of the "
                          "text file, full precision)");
        }
        // The string_view makes this a comparison of characters; comparing job.name itself with
        // the literal would compare pointers.
        if (std::string_view(job.name) == "simulate")
            sub->add_option("--shard", shardText,
                            "Simulate only part K of N of the sweep, into NAME.shard-K-of-N.* "
                            "and a manifest NAME.shard-K-of-N.json; 'corvida merge' joins the "
                            "N parts")
                ->type_name("K/N");
        if (std::string_view(job.name) == "front")
            sub->add_option("--shard", shardText,
                            "Search only part K of N of the selection (a share of its cache "
                            "pairs), into NAME.shard-K-of-N.* and a manifest "
                            "NAME.shard-K-of-N.json; 'corvida merge' joins the N fronts into "
                            "the front of the whole selection")
                ->type_name("K/N");
        if (std::string_view(job.name) == "front")
            sub->add_option("--compare", inv.compareWith,
                            "An exploration's par file: how many of its rows are on the exact "
                            "front, how many front points it missed, and the ratio of the "
                            "hypervolumes (reference: the largest time and power)")
                ->type_name("NAME.par.txt");
        sub->footer(footer());
    }
    CLI::App* merge = app.add_subcommand(
        "merge",
        "Join the shards of SOURCE's simulate or front job into the files one process writes");
    merge->add_option("SOURCE", inv.sources, "The program the shards simulated")
        ->required()
        ->type_name("");
    merge
        ->add_option("-o,--output-dir", inv.outputDirectory,
                     "Folder that holds the shards and receives the merged files (default: "
                     "the working directory)")
        ->type_name("DIR");
    merge->add_flag("-q,--quiet", inv.quiet, "No notes on stderr; errors still show");
    merge->footer(kExitCodeHelp);
    std::string topic;
    CLI::App* help = app.add_subcommand("help", "Show the help of a command");
    help->add_option("COMMAND", topic, "simulate, explore, front, run or merge")->type_name("");

    // argv no longer serves once the --set arguments are joined. These pointers lead into args,
    // which must stay unchanged until the parse is over.
    std::vector<const char*> raw = {argv[0]};
    for (const std::string& a : args)
        raw.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(raw.size()), raw.data());
    } catch (const CLI::Success& e) { // --help, -h, --version
        // CLI11 reports a request for help or the version by throwing Success, which derives from
        // ParseError, so this handler must stand before the general one.
        app.exit(e, out, err);
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        // A bare "corvida" gets the whole help, but on err and with the usage status, because a
        // command is required.
        if (args.empty()) {
            err << app.help();
        } else {
            err << "corvida: " << e.what() << "\nRun 'corvida --help' for more.\n";
        }
        return kExitUsage;
    }

    if (help->parsed()) {
        if (topic.empty()) {
            out << app.help();
            return kExitOk;
        }
        for (const Job& job : kJobs)
            if (topic == job.name) {
                out << app.get_subcommand(job.name)->help();
                return kExitOk;
            }
        // merge has no row in kJobs, so the loop above cannot find its page.
        if (topic == "merge") {
            out << merge->help();
            return kExitOk;
        }
        err << "corvida: no help for '" << topic
            << "'; the commands are simulate, explore, front, run and merge\n";
        return kExitUsage;
    }
    for (const Job& job : kJobs)
        if (app.got_subcommand(job.name)) inv.command = job.name;
    if (merge->parsed()) inv.command = "merge";
    {
        // Splitting at white space lets one --cflags carry several words, kept in their order; an
        // empty text adds none.
        std::istringstream words(cflagsText);
        std::string word;
        while (words >> word) {
            if (word != "-O0" && word != "-O1" && word != "-O2" && word != "-O") {
                err << "corvida: --cflags takes -O0, -O1, -O2 or -O, not '" << word << "'\n";
                return kExitUsage;
            }
            inv.compilerFlags.push_back(word);
        }
    }
    // An empty text leaves inv.shard unset, which stands for the whole selection.
    if (!shardText.empty()) {
        ShardSpec spec;
        std::string error;
        if (!parseShardSpec(shardText, spec, error)) {
            err << "corvida: " << error << "\n";
            return kExitUsage;
        }
        inv.shard = spec;
    }

    bool setBefore[kParameterCount] = {};
    for (const std::string& option : sets) {
        std::string error;
        if (!applySetOption(inv.grid, option, error)) {
            err << "corvida: " << error << "\n";
            return kExitUsage;
        }
        // A later --set replaces an earlier one; say so, as it is rarely meant.
        const int p = setOptionParameter(option);
        // p is used as an index unchecked, which rests on applySetOption having accepted the same
        // option just before.
        if (setBefore[p])
            err << "corvida: warning: " << parameterIdentifier(p)
                << " is set more than once; the last --set (" << option << ") holds\n";
        setBefore[p] = true;
    }
    return kRunJob;
}

} // namespace corvida::cli
