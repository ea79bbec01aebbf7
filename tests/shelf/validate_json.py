#!/usr/bin/env python3
"""Validates JSON documents against a JSON Schema (draft 2020-12) with
python3-jsonschema: exit 0 when every document is valid, 1 with each error
on standard output otherwise.

    validate_json.py SCHEMA DOCUMENT...
"""
import json
import sys

import jsonschema


def main(arguments):
    if len(arguments) < 2:
        print(__doc__)
        return 2
    with open(arguments[0], encoding="utf-8") as file:
        schema = json.load(file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    errors = 0
    for path in arguments[1:]:
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
        for error in sorted(validator.iter_errors(document), key=lambda e: list(e.absolute_path)):
            # Of a choice none of whose branches held, the branch's own error.
            while error.context:
                error = jsonschema.exceptions.best_match(error.context)
            where = "/".join(str(part) for part in error.absolute_path) or "(top)"
            print(f"{path}: {where}: {error.message}")
            errors += 1
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
