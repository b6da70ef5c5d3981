# A screen reader's ear on the accessibility bus: registers for the name changes of every
# accessible object and prints, for each, "name:<role>|<name>" as it reads them back from
# the object over AT-SPI. Prints "ready" once registered; runs until killed.
import pyatspi


def heard(event):
    try:
        print("name:%s|%s" % (event.source.getRoleName(), event.source.name), flush=True)
    except Exception as error:  # the object went away before it was read
        print("gone:%s" % error, flush=True)


pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
print("ready", flush=True)
pyatspi.Registry.start()
