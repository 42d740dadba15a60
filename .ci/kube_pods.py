#!/usr/bin/env python3
"""The pods that .ci/kube-play gives Podman for a manifest of the README's
Kubernetes part, an Indexed Job or a DaemonSet: its pod template, one copy
per node, with what Kubernetes would do and Podman does not done here (the
node's name from the downward API, the variables' values in place of
$(NAME) in the arguments, an init container and its log kept once it has
ended, a pod's name of its own), the node's folder one of CI's and the
stand-in trigbench mounted over the image's. Podman restarts an ended init
container in a pod that restarts its containers, so such a pod's are not
restarted. What a cluster does with the manifest and Podman ignores (one of
the Job's pods per node, the DaemonSet's selector, no CPU limit, the labels
and container the gathering line names) is checked on the manifest instead.

Usage: kube_pods.py MANIFEST VERSION FOLDER STAND_IN SELECTOR CONTAINER NODE...
Writes FOLDER/POD.json for each NODE, and FOLDER/pause naming the pause
container and its image where there is one, and prints the pods' names, one
a line. STAND_IN is the stand-in trigbench; SELECTOR (KEY=VALUE) and
CONTAINER are the gathering line's. On a manifest that would not run on a
cluster as the README says, prints why and exits with status 1.
"""
import json
import os
import re
import sys

import yaml

HOSTNAME = "kubernetes.io/hostname"
NODE_NAME = {"fieldRef": {"fieldPath": "spec.nodeName"}}
PAUSE = r"registry\.k8s\.io/pause:[0-9.]+"
# Podman removes an ended init container, and its log, unless told so.
KEEP_INIT = {"io.podman.annotations.init.container.type": "always"}


class Refused(Exception):
    pass


def selects(selector, labels):
    """Whether matchLabels `selector`, not empty, selects `labels`."""
    return bool(selector) and all(labels.get(k) == v
                                  for k, v in selector.items())


def check_job(job, pod, labels):
    if job.get("completionMode") != "Indexed":
        raise Refused("not an Indexed Job")
    count = job.get("completions")
    if not isinstance(count, int) or count < 1 or job.get(
            "parallelism") != count:
        raise Refused("completions and parallelism are not one number")
    if pod.get("restartPolicy") not in ("Never", "OnFailure"):
        raise Refused("its pods' restartPolicy is not Never or OnFailure")
    anti = pod.get("affinity", {}).get("podAntiAffinity", {})
    terms = anti.get("requiredDuringSchedulingIgnoredDuringExecution", [])
    terms += [c for c in pod.get("topologySpreadConstraints", [])
              if c.get("whenUnsatisfiable") == "DoNotSchedule"
              and c.get("maxSkew") == 1]
    if not any(t.get("topologyKey") == HOSTNAME and selects(
            t.get("labelSelector", {}).get("matchLabels"), labels)
               for t in terms):
        raise Refused("nothing keeps two of its pods off one node (a "
                      "required anti-affinity or a topology spread on "
                      f"{HOSTNAME}, selecting its own pods)")
    return pod["containers"]


def check_daemonset(daemonset, pod, labels):
    if not selects(daemonset.get("selector", {}).get("matchLabels"), labels):
        raise Refused("its selector does not select its pods")
    if pod.get("restartPolicy", "Always") != "Always":
        raise Refused("its pods' restartPolicy is not Always")
    pause = pod["containers"]
    if len(pause) != 1 or not re.fullmatch(PAUSE, pause[0].get("image")):
        raise Refused("its pod's container is not one pause container")
    return pod.get("initContainers", [])


KINDS = {("batch/v1", "Job"): check_job,
         ("apps/v1", "DaemonSet"): check_daemonset}


def series_container(containers, name, version):
    """The container `name`, which runs the series, checked."""
    found = [c for c in containers if c.get("name") == name]
    if len(found) != 1:
        raise Refused(f"no container {name} where the series must be")
    [series] = found
    image = f"registry.example.org/trigbench:{version}"
    if series.get("image") != image:
        raise Refused(f"its image is not {image}")
    if series.get("command") != ["/usr/bin/trigbench-series"]:
        raise Refused("its command is not /usr/bin/trigbench-series")
    args = series.get("args", [])
    named = [v["name"] for v in series.get("env", [])
             if v.get("valueFrom") == NODE_NAME]
    pairs = list(zip(args, args[1:]))
    if ("--csv", "-") not in pairs or not any(
            ("--name", f"$({n})") in pairs for n in named):
        raise Refused("the series is not --csv - and --name the node's name")
    return series


def pod_for(manifest, series, node, folder, stand_in):
    """The pod of `manifest`'s template for `node`, as Podman plays it."""
    template = json.loads(json.dumps(manifest["spec"]["template"]))
    body = template["spec"]
    name = f"{manifest['metadata']['name']}-{node}"
    [series] = [c for c in body.get("initContainers", []) + body["containers"]
                if c["name"] == series["name"]]
    values = {}
    for variable in series["env"]:
        if variable.get("valueFrom") == NODE_NAME:
            del variable["valueFrom"]
            variable["value"] = node
        if "value" in variable:
            values[variable["name"]] = variable["value"]
    series["args"] = [re.sub(r"\$\((\w+)\)",
                             lambda m: values.get(m[1], m[0]), a)
                      for a in series["args"]]
    for volume in body.get("volumes", []):
        if "hostPath" in volume:
            volume["hostPath"]["path"] = os.path.join(folder, node)
    body.setdefault("volumes", []).append({"name": "stand-in", "hostPath": {
        "path": stand_in, "type": "File"}})
    series.setdefault("volumeMounts", []).append({
        "name": "stand-in", "mountPath": "/usr/bin/trigbench",
        "readOnly": True})
    metadata = {"name": name, "labels": template["metadata"]["labels"]}
    if body.get("initContainers"):
        metadata["annotations"] = KEEP_INIT
        body["restartPolicy"] = "Never"
    return name, {"apiVersion": "v1", "kind": "Pod", "metadata": metadata,
                  "spec": body}


def pods(manifest, version, folder, stand_in, selector, container, nodes):
    check = KINDS.get((manifest.get("apiVersion"), manifest.get("kind")))
    if not check:
        raise Refused("not a batch/v1 Job or an apps/v1 DaemonSet")
    template = manifest["spec"]["template"]
    labels = template.get("metadata", {}).get("labels", {})
    key, _, value = selector.partition("=")
    if labels.get(key) != value:
        raise Refused(f"the gathering line's {selector} is not its pods'")
    series = series_container(
        check(manifest["spec"], template["spec"], labels), container,
        version)
    body = template["spec"]
    for c in body.get("initContainers", []) + body["containers"]:
        if "cpu" in c.get("resources", {}).get("limits", {}):
            raise Refused(f"a CPU limit on {c['name']}")
    names = []
    for node in nodes:
        name, pod = pod_for(manifest, series, node, folder, stand_in)
        with open(os.path.join(folder, f"{name}.json"), "w") as f:
            json.dump(pod, f, indent=1)
        names.append(name)
    if manifest["kind"] == "DaemonSet":
        pause = body["containers"][0]
        with open(os.path.join(folder, "pause"), "w") as f:
            f.write(f"{pause['name']} {pause['image']}\n")
    return names


def main(manifest_path, version, folder, stand_in, selector, container,
         *nodes):
    with open(manifest_path) as f:
        manifest = yaml.safe_load(f)
    try:
        names = pods(manifest, version, folder, stand_in, selector, container,
                     nodes)
    except (Refused, KeyError, TypeError) as refused:
        kind = manifest.get("kind", "manifest")
        sys.exit(f"README.md's {kind}: {refused}: {json.dumps(manifest)}")
    print("\n".join(names))


if __name__ == "__main__":
    main(*sys.argv[1:])
