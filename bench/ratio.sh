# Sourced by the end-to-end benchmarks: the median wall time of two commands and their ratio
# against a target, through hyperfine when it is installed, else a plain loop of runs.
#
#   time_ratio BASE_NAME "BASE COMMAND" NAME "COMMAND" TARGET
# prints "median: BASE_NAME x ms, NAME y ms, ratio r (target at most TARGET): within|OVER".
# The commands are words, run without a shell.
time_ratio() {
  local base_name=$1 base=$2 name=$3 command=$4 target=$5
  local times
  times=$(mktemp)
  if command -v hyperfine >/dev/null; then
    hyperfine --shell=none --warmup 3 --runs 30 --export-json "$times" \
      --command-name "$base_name" "$base" --command-name "$name" "$command" >&2
    python3 - "$times" "$base_name" "$name" "$target" <<'PY'
import json, sys
path, base_name, name, target = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
runs = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
ratio = runs[name] / runs[base_name]
print(f"median: {base_name} {runs[base_name] * 1e3:.1f} ms, {name} {runs[name] * 1e3:.1f} ms,"
      f" ratio {ratio:.2f} (target at most {target:g}): {'within' if ratio <= target else 'OVER'}")
PY
  else
    median() {  # median wall time in microseconds of 21 runs of "$@"
      for _ in $(seq 21); do
        local start end
        start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N)
        echo $(( (end - start) / 1000 ))
      done | sort -n | sed -n 11p
    }
    # shellcheck disable=SC2086  # the commands are words
    awk -v a="$(median $base)" -v b="$(median $command)" -v t="$target" \
      -v an="$base_name" -v bn="$name" 'BEGIN {
      r = b / a
      printf "median: %s %.1f ms, %s %.1f ms, ratio %.2f (target at most %g): %s\n",
             an, a / 1000, bn, b / 1000, r, t, r <= t ? "within" : "OVER" }'
  fi
  rm -f "$times"
}
