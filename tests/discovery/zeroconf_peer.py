"""An independent speaker of DNS service discovery: zeroconf_peer.py ADDRESS.

It publishes one source, and prints each source that it finds and resolves, until its input ends.
"""
import socket
import sys

from zeroconf import ServiceBrowser, ServiceInfo, ServiceStateChange, Zeroconf

SERVICE_TYPE = "_zem._tcp.local."


def on_change(zeroconf, service_type, name, state_change):
    if state_change is ServiceStateChange.Added:
        info = zeroconf.get_service_info(service_type, name, timeout=30_000)
        groups = info.properties[b"groups"].decode()
        print(f"{name} on {info.server} at {info.parsed_addresses()[0]}:{info.port} in {groups}", flush=True)


address = sys.argv[1]
peer = Zeroconf(interfaces=[address])
source = ServiceInfo(SERVICE_TYPE, "PEER (Python)." + SERVICE_TYPE, port=7100, server="peer.local.",
                     addresses=[socket.inet_aton(address)], properties={"groups": "public"})
peer.register_service(source)
ServiceBrowser(peer, SERVICE_TYPE, handlers=[on_change])
sys.stdin.read()
peer.close()
