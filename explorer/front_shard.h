#pragma once
// A front search split into shards (front_search.h, FrontPart): each shard writes the front of
// its part with full-precision figures to a points file, and the merge joins the parts' fronts
// into the front of the whole selection.
//
// Why the join is exact: a configuration is on the front when nothing in the selection beats
// it, and "beats" (front_set.h) is transitive. A configuration a shard left out is beaten by one
// of its part, and so, following the chain, by one that shard kept; so filtering the union of
// the kept points again leaves exactly the points nothing in the whole selection beats, however
// the selection was split.

#include "core/shard_merge.h"
#include "explorer/front_set.h"

#include <string>
#include <vector>

namespace corvida {

// One line per point: its enumeration position, time and power as hexadecimal floating-point
// (read back to the same double), and its 19 parameter values. False when it cannot be written.
bool writeFrontPoints(const std::string& path, const std::vector<FrontPoint>& points);
// False, with `error` naming the file and line, when the file is not such a file.
bool readFrontPoints(const std::string& path, std::vector<FrontPoint>& points, std::string& error);

class FrontPointsJoiner final : public FrontJoiner {
  public:
    bool join(const std::vector<std::string>& pointFiles, bool csv, std::string& front,
              std::string& frontCsv, std::string& error) const override;
};

} // namespace corvida
